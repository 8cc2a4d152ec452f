// A PNG file from 8-bit RGBA pixels, for a picture decoded in the host that the web view shows.
#pragma once

#include <string>

#include "services/image/tiff_picture.h"

namespace kest {

// A complete PNG (colour type 6, no interlace), compressed for speed rather than size.
std::string encode_png(const Picture& picture);

}  // namespace kest
