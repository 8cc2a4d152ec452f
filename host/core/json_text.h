// JSON written straight into text, byte for byte as Json::dump(-1, ' ', false,
// Json::error_handler_t::replace) writes the same values: a large answer is written while it is
// read, without building a Json first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kest {

// JSON already written out as text.
struct JsonText {
  std::string text;
};

// `value` as a JSON string: quotes, backslashes and control characters escaped, other characters
// kept as UTF-8, each invalid or cut-short UTF-8 sequence replaced by U+FFFD.
void append_json_string(std::string& out, std::string_view value);

void append_json_integer(std::string& out, std::int64_t value);

// The shortest text that reads back as the same double, with ".0" on whole numbers; null for
// infinities and NaN, which JSON cannot hold.
void append_json_real(std::string& out, double value);

}  // namespace kest
