// Every malformed message gets an error text; nothing here throws past its boundary.
#include "bridge/request.h"

namespace kest {

Result<Request> decode_request(std::string_view json_text) {
  if (json_text.size() > kMaxRequestBytes) return fail("message too large");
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
