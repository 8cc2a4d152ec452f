// Mark colours: "#RRGGBB" text to the DeviceRGB fractions painted into a page.
#pragma once

#include <string_view>

namespace kest {

struct RgbColor {
  double red;
  double green;
  double blue;

  bool operator==(const RgbColor&) const = default;
};

// An optional "#" and exactly six hexadecimal digits, in either case; anything
// else is painted yellow, so a colour the page never normalised still shows.
RgbColor parse_hex_color(std::string_view text);

}  // namespace kest
