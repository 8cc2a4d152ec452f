// PDF numbers: PDF syntax knows no exponent form, so every value is written out.
#include "services/pdf/pdf_number.h"

#include <array>
#include <charconv>
#include <string_view>
#include <system_error>

namespace kest {

std::string pdf_number(double value) {
  // Large enough for any finite double in fixed notation with four decimals.
  std::array<char, 330> buffer;
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, 4);
  if (error != std::errc{}) return "0";
  std::string_view text(buffer.data(), end - buffer.data());
  while (text.ends_with('0')) text.remove_suffix(1);
  if (text.ends_with('.')) text.remove_suffix(1);
  if (text == "-0") return "0";
  return std::string(text);
}

}  // namespace kest
