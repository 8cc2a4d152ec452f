// Calls a service as the bridge does and waits, running the main thread, for its one reply.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <utility>

#include "bridge/service.h"
#include "tests/test_main_loop.h"

namespace kest::test {

// An answer as a value, whichever way the service wrote it.
inline Result<Json> value_of(Result<Answer> answer) {
  if (!answer) return fail(answer.error());
  return std::move(answer.value()).value();
}

// A call whose reply the test collects later, so that several can be in flight.
class PendingCall {
 public:
  PendingCall(Service& service, std::string_view op, const Json& args) {
    service.call(op, args, [this, main = std::this_thread::get_id()](Result<Answer> result) {
      EXPECT_EQ(std::this_thread::get_id(), main) << "replies must come on the main thread";
      EXPECT_FALSE(result_.has_value()) << "a call must be answered exactly once";
      result_.emplace(value_of(std::move(result)));
    });
  }
  PendingCall(const PendingCall&) = delete;

  bool answered() const { return result_.has_value(); }

  Result<Json> wait() {
    if (!run_main_until([this] { return answered(); })) return fail("test: no reply in time");
    return *result_;
  }

 private:
  std::optional<Result<Json>> result_;
};

inline Result<Json> call(Service& service, std::string_view op, const Json& args) {
  return PendingCall(service, op, args).wait();
}

// The error text of a call that must fail, or a marker when it succeeded.
inline std::string error_of(const Result<Json>& result) {
  return result ? "(succeeded with " + result.value().dump() + ")" : result.error();
}

}  // namespace kest::test
