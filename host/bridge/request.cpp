// Every malformed message gets an error text; nothing here throws past its boundary.
#include "bridge/request.h"

namespace kest {

namespace {

// Far deeper than any call the page makes (marks with strokes are six levels).
constexpr std::size_t kMaxRequestDepth = 256;

// Parsing, copying and freeing a JSON value each recurse once per level: a
// message of a few hundred kilobytes nested 100,000 levels deep overflows the
// stack. The text is measured before it is parsed.
bool nested_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

Result<Request> decode_request(std::string_view json_text) {
  if (json_text.size() > kMaxRequestBytes) return fail("message too large");
  if (nested_deeper_than(json_text, kMaxRequestDepth)) {
    return fail("malformed message: nested deeper than " + std::to_string(kMaxRequestDepth) +
                " levels");
  }
  Json message = Json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return fail("malformed message: not JSON");
  if (!message.is_object()) return fail("malformed message: expected an object");

  auto service = message.find("service");
  auto op = message.find("op");
  if (service == message.end() || !service->is_string()) {
    return fail("malformed message: service must be a string");
  }
  if (op == message.end() || !op->is_string()) return fail("malformed message: op must be a string");

  Request request{service->get<std::string>(), op->get<std::string>(), Json::object()};
  if (auto args = message.find("args"); args != message.end() && !args->is_null()) {
    if (!args->is_object()) return fail("malformed message: args must be an object");
    request.args = std::move(*args);
  }
  return request;
}

}  // namespace kest
