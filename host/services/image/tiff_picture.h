// The first page of a TIFF file as pixels the page can show, decoded with libtiff.
#pragma once

#include <cstdint>
#include <vector>

#include "core/result.h"

namespace kest {

// 100 megapixels: a 600 dpi scan of an A3 sheet fits; far larger would exhaust memory.
inline constexpr std::uint64_t kMaxTiffPixels = 100'000'000;
// The page's raw samples before conversion, e.g. 16-bit RGBA at 50 megapixels.
inline constexpr std::uint64_t kMaxTiffRawBytes = 400'000'000;

// What the user is told about a file that cannot be read; libtiff's own words stay out of it.
inline constexpr const char* kUnreadableTiff =
    "the file is damaged, or holds a kind of TIFF that Kest cannot read";

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Straight (not premultiplied) RGBA, 8 bits a sample, rows top to bottom as the picture is meant to be seen.
  std::vector<std::uint8_t> rgba;
};

// Reads the first full-size page of the TIFF file open at `fd` (a thumbnail only
// when there is nothing else), in any colour model libtiff converts (CMYK, YCbCr,
// palette, 1 to 16 bits) and turned as its Orientation tag says. Fails with
// kUnreadableTiff or with a text naming the size of a picture that is too large.
// Does not take ownership of `fd`.
Result<Picture> read_tiff_picture(int fd);

}  // namespace kest
