// The JSON text writer against Json::dump, which wrote every answer before it: the page must read
// the same bytes either way.
#include "core/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "core/json.h"

namespace kest {
namespace {

// Indent -1 gives the compact form, `false` keeps non-ASCII characters as UTF-8, and `replace`
// puts U+FFFD where the default handler would throw on invalid UTF-8.
std::string dumped(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string written_string(std::string_view value) {
  std::string out;
  append_json_string(out, value);
  return out;
}

// Failure messages show the bytes in hex, because many of the tested strings are not valid text.
std::string printable(std::string_view bytes) {
  std::string shown;
  // `unsigned char` matters: a negative char would be widened with its sign, and 0x80 would format
  // as ffffff80 and be cut to fit.
  for (unsigned char c : bytes) {
    // Two digits, a space and the terminator fill the four bytes exactly.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x ", c);
    shown += hex;
  }
  return shown;
}

TEST(JsonTextTest, StringsAreWrittenAsDumpWritesThem) {
  using namespace std::string_literals;
  // The `s` suffix keeps the length, so "a\0b"s is three bytes and doesn't end at the zero. The
  // invalid entries cover lone continuations, overlong forms, surrogates, values above U+10FFFF
  // and sequences cut short. One literal is split before its "A", since A is a hex digit and would
  // be read as part of the \x82 escape.
  for (const std::string& value : {
           ""s, "plain"s, "quote \" backslash \\ slash /"s, "\b\f\n\r\t"s,
           "\x01\x1f\x7f"s, "a\0b"s, "\0"s, "<script>&'"s,
           "ünïcode é 中文 😀 \U0010FFFF"s,
           "\x80"s, "\xbf"s, "\xc0\x80"s, "\xc1\xbf"s, "\xf5\x80\x80\x80"s, "\xff\xfe"s,
           "\xe0\x80\x80"s, "\xed\xa0\x80"s, "\xf0\x80\x80\x80"s, "\xf4\x90\x80\x80"s,
           "a\xc3"s, "a\xe2\x82"s, "a\xf0\x9f\x98"s, "\xf0\x9f\x98"s,
           "\xe2\x82" "A"s, "\xe2\x82\xe2\x82\xac"s, "\xc3\xc3\xa9"s, "x\xf0\x9f\x98\x80\x80y"s,
           "\xed\x9f\xbf\xee\x80\x80"s, "\xf4\x8f\xbf\xbf"s,
       }) {
    EXPECT_EQ(written_string(value), dumped(Json(value))) << printable(value);
  }
}

// Every pair of bytes, then random strings over the bytes where UTF-8 and the escapes change
// their rules: invalid sequences must be cut and replaced exactly where dump cuts them.
TEST(JsonTextTest, AnyBytesAreWrittenAsDumpWritesThem) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string value{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_EQ(written_string(value), dumped(Json(value))) << printable(value);
    }
  }
  // Besides the escapes, these are the limits of lead bytes and of second bytes: after E0 the
  // second byte starts at A0, after ED it ends at 9F, after F0 it starts at 90, after F4 it ends
  // at 8F.
  const unsigned char edges[] = {0x00, 0x1f, 0x20, '"',  '\\', 'a',  0x7f, 0x80, 0x8f, 0x90,
                                 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xec,
                                 0xed, 0xee, 0xef, 0xf0, 0xf1, 0xf3, 0xf4, 0xf5, 0xff};
  // A fixed seed repeats the same strings on each run, so a failure can be reproduced.
  std::mt19937 random(20261216);
  // Both bounds are inclusive, hence the -1; sizeof counts elements here because each is one byte.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof edges - 1);
  std::uniform_int_distribution<int> length(1, 10);
  for (int n = 0; n < 50000; ++n) {
    std::string value;
    for (int k = length(random); k > 0; --k) value += static_cast<char>(edges[pick(random)]);
    ASSERT_EQ(written_string(value), dumped(Json(value))) << printable(value);
  }
}

TEST(JsonTextTest, NumbersAreWrittenAsDumpWritesThem) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // JSON has no infinity or NaN; dump writes them as null, and the writer must too.
  for (double value : {0.0, -0.0, 0.1, -7.25, 0.92, 1.0, 2.0, -3.0, 1e15, 1e16, 123456789.0,
                       9007199254740992.0, 1e300, -1e300, 1e-4, 1e-5, 1.5e-7, 5e-324,
                       2.2250738585072014e-308, std::numeric_limits<double>::max(),
                       1.0 / 3.0, 100.0, kInfinity, -kInfinity, std::nan("")}) {
    std::string out;
    append_json_real(out, value);
    EXPECT_EQ(out, dumped(Json(value))) << value;
  }
  // The minimum has no positive counterpart in 64 bits, so a writer that negates before taking
  // digits would overflow on it.
  for (std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{42},
                             std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max()}) {
    std::string out;
    append_json_integer(out, value);
    EXPECT_EQ(out, dumped(Json(value))) << value;
  }
}

}  // namespace
}  // namespace kest
