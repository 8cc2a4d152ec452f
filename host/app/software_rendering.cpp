/*
 * Detects software OpenGL from a variable's value and a device directory, then derives the
 * window's renderer from the answer. Both public deciders take their inputs as arguments. Here
 * only choose_window_renderer touches the process environment, and it writes GSK_RENDERER only
 * when window_renderer returns a name.
 */
#include "app/software_rendering.h"

#include <glib.h>

#include <string_view>
#include <system_error>

namespace kest {

namespace {

// Mesa's reading of a boolean variable: these words are true, anything else false.
bool mesa_true(const char* value) {
  if (!value) return false;
  const std::string_view text(value);
  return text == "1" || text == "true" || text == "yes" || text == "y";
}

bool has_render_node(const std::filesystem::path& dri_dir) {
  std::error_code ec;
  // With ec, a missing or unreadable directory ends the loop instead of throwing, and counts as
  // having no render node.
  for (std::filesystem::directory_iterator it(dri_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

bool opengl_is_software(const char* libgl_always_software, const std::filesystem::path& dri_dir) {
  return mesa_true(libgl_always_software) || !has_render_node(dri_dir);
}

const char* window_renderer(bool opengl_software, const char* chosen_renderer) {
  if (chosen_renderer && *chosen_renderer) return nullptr;
  return opengl_software ? "cairo" : nullptr;
}

void choose_window_renderer() {
  const bool software = opengl_is_software(g_getenv("LIBGL_ALWAYS_SOFTWARE"), "/dev/dri");
  if (const char* renderer = window_renderer(software, g_getenv("GSK_RENDERER"))) {
    // TRUE matters when GSK_RENDERER is set but empty: window_renderer treats that as no choice,
    // and the empty value must be replaced.
    g_setenv("GSK_RENDERER", renderer, TRUE);
  }
}

}  // namespace kest
