// Reading "#RRGGBB" colour text.
#include "services/pdf/hex_color.h"

#include <optional>

namespace kest {

namespace {

// Turns colour text into fractions by reading two hexadecimal digits per channel, with one
// fallback for every malformed input. "#FF8000" becomes 1.0, 128/255 (about 0.502) and 0.0.
constexpr RgbColor kYellow{1.0, 1.0, 0.0};

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<double> channel(std::string_view pair) {
  // Both characters are read without a length check; the six-character test in parse_hex_color
  // guarantees them.
  auto high = hex_digit(pair[0]);
  auto low = hex_digit(pair[1]);
  if (!high || !low) return std::nullopt;
  return (*high * 16 + *low) / 255.0;
}

}  // namespace

RgbColor parse_hex_color(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6) return kYellow;
  auto red = channel(text.substr(0, 2));
  auto green = channel(text.substr(2, 2));
  auto blue = channel(text.substr(4, 2));
  if (!red || !green || !blue) return kYellow;
  return {*red, *green, *blue};
}

}  // namespace kest
