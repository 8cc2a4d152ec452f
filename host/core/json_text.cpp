// Strings are copied in runs: only escapes and non-ASCII bytes are looked at one by one.
#include "core/json_text.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/json.h"

namespace kest {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool plain_ascii(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

void append_escaped_ascii(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escape, sizeof escape);
    }
  }
}

// A well-formed UTF-8 sequence by its lead byte (Unicode table 3-7): how many continuation bytes
// follow, and the range the first of them lies in; the others lie in 80..BF.
struct Sequence {
  int continuations;
  unsigned char first_low;
  unsigned char first_high;
};

Sequence sequence_led_by(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};  // no overlong forms
  if (lead == 0xED) return {2, 0x80, 0x9F};  // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};  // nothing beyond U+10FFFF
  return {0, 0, 0};                          // 80..C1 and F5..FF start nothing
}

// Appends the character starting at text[at] and returns how many bytes it took. A sequence that
// breaks off takes only the bytes before the break, so the breaking byte is read again as the
// start of the next character.
std::size_t append_non_ascii(std::string& out, std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const Sequence sequence = sequence_led_by(byte(at));
  std::size_t taken = 1;
  bool whole = sequence.continuations > 0;
  for (int k = 0; whole && k < sequence.continuations; ++k) {
    const unsigned char low = k == 0 ? sequence.first_low : 0x80;
    const unsigned char high = k == 0 ? sequence.first_high : 0xBF;
    whole = at + taken < text.size() && byte(at + taken) >= low && byte(at + taken) <= high;
    if (whole) ++taken;
  }
  out.append(whole ? text.substr(at, taken) : kReplacement);
  return taken;
}

}  // namespace

void append_json_string(std::string& out, std::string_view value) {
  out += '"';
  std::size_t i = 0;
  while (i < value.size()) {
    std::size_t run = i;
    while (run < value.size() && plain_ascii(static_cast<unsigned char>(value[run]))) ++run;
    out.append(value.substr(i, run - i));
    i = run;
    if (i == value.size()) break;
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x80) {
      append_escaped_ascii(out, c);
      ++i;
    } else {
      i += append_non_ascii(out, value, i);
    }
  }
  out += '"';
}

void append_json_integer(std::string& out, std::int64_t value) {
  std::array<char, 24> digits;
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  out.append(digits.data(), static_cast<std::size_t>(written.ptr - digits.data()));
}

void append_json_real(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The formatting Json::dump itself uses (Grisu2, shortest round trip), so that the page reads
  // the same text whichever way an answer was written.
  std::array<char, 64> digits;
  char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
  out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

}  // namespace kest
