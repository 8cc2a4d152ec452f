// The JSON type of every message between the page and the host.
#pragma once

#include <nlohmann/json.hpp>

namespace kest {

// Ordered, so that objects keep the order they were built in (SQL rows keep the
// column order of their result).
using Json = nlohmann::ordered_json;

}  // namespace kest
