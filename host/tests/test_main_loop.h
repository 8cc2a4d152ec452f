// The unit tests' main thread: tasks posted to it wait until a test runs them.
#pragma once

#include <chrono>
#include <functional>

namespace kest::test {

// Runs posted tasks on the calling thread until `done()` holds; false when
// `timeout` passes first.
bool run_main_until(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace kest::test
