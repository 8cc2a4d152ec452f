// Decoding of one control call from the page: {service, op, args}.
#pragma once

#include <string>
#include <string_view>

#include "bridge/service.h"

namespace kest {

struct Request {
  std::string service;
  std::string op;
  Json args;  // always an object
};

// Messages larger than this are refused before parsing; bulk bytes never travel as JSON.
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024 * 1024;

Result<Request> decode_request(std::string_view json_text);

}  // namespace kest
