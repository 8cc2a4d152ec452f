// post_to_main on the GLib default main context.
#include <glib.h>

#include "core/main_loop.h"

namespace kest {

void post_to_main(std::function<void()> task) {
  auto* closure = new std::function<void()>(std::move(task));
  // Always deferred, even on the main thread, so that a reply never runs inside
  // the call that asked for it.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      closure, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace kest
