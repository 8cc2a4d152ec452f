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

}  // namespace kest
