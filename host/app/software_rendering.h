// Whether this machine's OpenGL is a software rasteriser, so that the web view
// should draw its content on the CPU instead.
#pragma once

#include <filesystem>

namespace kest {

// Measured under a software OpenGL (Mesa llvmpipe): with the web view's GPU
// path, every frame of a page holding a few hundred marks took 0.4–0.9 s of
// compositing and a PDF's first page appeared after 10 s; drawn on the CPU the
// same frames took 16 ms and the page 1.5 s. Mesa rasterises in software when
// it is told to (LIBGL_ALWAYS_SOFTWARE) or when there is no DRM render node to
// reach a GPU through.
bool opengl_is_software(const char* libgl_always_software, const std::filesystem::path& dri_dir);

// The renderer GTK should draw the window with, or null to leave GTK's own choice.
// Under a software OpenGL GTK's GL renderer compiles its shaders with llvmpipe
// and still rasterises every frame on the CPU: measured at start-up, the first
// frame of the window held the main loop (and with it the page's first load)
// for 0.25–0.5 s, three quarters of it shader compiling and software GL; with
// the cairo renderer the window's thread used a third of the CPU. The window
// holds one web view that already draws on the CPU there, so nothing is lost.
// A renderer the user chose (GSK_RENDERER) stays.
const char* window_renderer(bool opengl_software, const char* chosen_renderer);

// Applies window_renderer() to this process; call it before GTK initialises.
void choose_window_renderer();

}  // namespace kest
