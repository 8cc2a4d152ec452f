// libFuzzer target: one message from the page through decoding, the
// permission check and dispatch. Every message gets exactly one reply, and no
// operation the page may not call ever reaches a service.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bridge/dispatcher.h"
#include "config/permissions.h"

namespace {

using namespace kest;

// Stands in for every service: checks that the call was permitted and echoes
// its arguments, which the bridge then writes out as the page's answer.
class EchoService final : public Service {
 public:
  explicit EchoService(std::string name, bool throws) : name_(std::move(name)), throws_(throws) {}
  std::string_view name() const override { return name_; }
  void call(std::string_view op, const Json& args, Reply reply) override {
    if (!page_may_call(name_, op)) __builtin_trap();
    if (throws_) throw std::runtime_error("the service failed");
    reply(Json{{"op", op}, {"args", args}});
  }

 private:
  std::string name_;
  bool throws_;
};

Dispatcher& dispatcher() {
  static Dispatcher* shared = [] {
    auto* d = new Dispatcher;
    for (const char* name : {"dialog", "fs", "sql", "pdf", "app", "automation", "host"}) {
      d->add(std::make_unique<EchoService>(name, false));
    }
    // A service that throws instead of replying: the dispatcher must still reply once.
    d->add(std::make_unique<EchoService>("window", true));
    return d;
  }();
  return *shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto request = decode_request(text);
  if (request && !request.value().args.is_object()) __builtin_trap();

  int replies = 0;
  dispatcher().handle(text, [&replies](Result<Answer> result) {
    ++replies;
    if (!result) {
      if (result.error().empty()) __builtin_trap();
      return;
    }
    // As the script bridge answers the page.
    std::move(result.value()).text();
  });
  if (replies != 1) __builtin_trap();
  return 0;
}
