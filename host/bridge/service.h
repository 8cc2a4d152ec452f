// A host service as the bridge sees it: named operations on JSON arguments.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace kest {

// Completes one call from the page. Must be called exactly once, on the main thread.
using Reply = std::function<void(Result<Json>)>;

class Service {
 public:
  virtual ~Service() = default;
  virtual std::string_view name() const = 0;
  // Called on the main thread. Blocking work goes to the task pool; the reply
  // comes back through post_to_main.
  virtual void call(std::string_view op, const Json& args, Reply reply) = 0;
};

}  // namespace kest
