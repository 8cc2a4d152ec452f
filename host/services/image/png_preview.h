// A screen-sized copy of a large PNG, decoded row by row so that the full
// picture is never held in memory: the page paints it while the web view
// decodes the full resolution.
#pragma once

#include <cstdint>

#include "core/result.h"
#include "services/image/tiff_picture.h"

namespace kest {

struct PngPreview {
  std::uint32_t width = 0;  // of the full picture
  std::uint32_t height = 0;
  Picture picture;  // at most the asked size, same proportions
};

// The whole number a side is divided by so that the picture fits `max_width`
// × `max_height`: 1 when it already does.
std::uint32_t preview_divisor(std::uint32_t width, std::uint32_t height, std::uint32_t max_width,
                              std::uint32_t max_height);

// Reads the PNG file open at `fd` (from its current position) and averages each
// divisor × divisor block of pixels into one, weighting colours by their
// opacity. Interlaced files, which cannot be read row by row, fail, as does
// anything that is not a whole, undamaged PNG. A picture of no more than
// `min_pixels` is not read past its header: its preview is empty (0 × 0).
// Does not take ownership of `fd`.
Result<PngPreview> read_png_preview(int fd, std::uint32_t max_width, std::uint32_t max_height,
                                    std::uint64_t min_pixels = 0);

}  // namespace kest
