// What the built-in page may ask of the host: every call is checked against this table.
#pragma once

#include <string_view>

namespace kest {

// True when the page may call `op` of `service`.
bool page_may_call(std::string_view service, std::string_view op);

}  // namespace kest
