// Dispatch with the permission check in front of every service.
#include "bridge/dispatcher.h"

#include <exception>

#include "config/permissions.h"

namespace kest {

void Dispatcher::add(std::unique_ptr<Service> service) { services_.push_back(std::move(service)); }

void Dispatcher::handle(std::string_view json_text, Reply reply) {
  auto request = decode_request(json_text);
  if (!request) return reply(fail(request.error()));
  handle(request.value(), std::move(reply));
}

void Dispatcher::handle(const Request& request, Reply reply) {
  const std::string call = request.service + "." + request.op;
  if (!page_may_call(request.service, request.op)) return reply(fail("not permitted: " + call));
  for (auto& service : services_) {
    if (service->name() != request.service) continue;
    try {
      service->call(request.op, request.args, reply);
    } catch (const std::exception& e) {
      // A service that throws synchronously has not replied yet.
      reply(fail(call + " failed: " + e.what()));
    }
    return;
  }
  reply(fail("service not available: " + request.service));
}

}  // namespace kest
