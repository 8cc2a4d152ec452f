// A strict UTF-8 reader: overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
#include "services/page_path.h"

#include <cstdint>

namespace kest {

namespace {

constexpr std::string_view kEscape = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kHex[] = "0123456789ABCDEF";

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  std::uint32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

void append_escaped(std::string& out, std::uint8_t byte) {
  out += kEscape;
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string to_page_path(std::string_view native) {
  std::string out;
  out.reserve(native.size());
  while (!native.empty()) {
    const std::size_t length = utf8_length(native);
    if (length == 0 || native.starts_with(kEscape)) {
      // An unreadable byte, or the first byte of a real U+FFFD: its other bytes follow one by one.
      append_escaped(out, static_cast<std::uint8_t>(native[0]));
      native.remove_prefix(1);
      continue;
    }
    out += native.substr(0, length);
    native.remove_prefix(length);
  }
  return out;
}

std::optional<std::string> to_native_path(std::string_view page) {
  std::string out;
  out.reserve(page.size());
  for (std::size_t i = 0; i < page.size();) {
    if (page.substr(i).starts_with(kEscape)) {
      const std::size_t digits = i + kEscape.size();
      if (digits + 2 > page.size()) return std::nullopt;
      const int high = hex_value(page[digits]);
      const int low = hex_value(page[digits + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i = digits + 2;
      continue;
    }
    out += page[i++];
  }
  // One path, one form: an escape the writer would not have made names no path.
  if (to_page_path(out) != page) return std::nullopt;
  return out;
}

}  // namespace kest
