// Routes decoded calls to the registered services, under the page permissions.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "bridge/request.h"
#include "bridge/service.h"

namespace kest {

class Dispatcher {
 public:
  void add(std::unique_ptr<Service> service);
  // Decodes and routes one message; `reply` gets the result or the error text.
  void handle(std::string_view json_text, Reply reply);
  void handle(const Request& request, Reply reply);

 private:
  std::vector<std::unique_ptr<Service>> services_;  // in registration order
};

}  // namespace kest
