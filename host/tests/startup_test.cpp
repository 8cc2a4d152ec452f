// The start-up sequence: each failure ends with 101 and its message; the
// context is built on its own named thread with an 8 MiB stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "app/launch_options.h"
#include "app/startup.h"

namespace kest {
namespace {

HostBuilder empty_builder() { return HostBuilder{}; }

StartupSteps steps_running(Result<void> outcome, bool* ran = nullptr) {
  StartupSteps steps;
  steps.run_host = [outcome, ran](const HostBuilder&, const AppContext&) {
    if (ran) *ran = true;
    return outcome;
  };
  return steps;
}

TEST(Startup, RunsTheHostWithTheBuiltContext) {
  bool ran = false;
  std::ostringstream errors;
  EXPECT_EQ(start(empty_builder(), steps_running({}, &ran), errors), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(errors.str(), "");
}

TEST(Startup, ContextThreadHasItsStackAndName) {
  StartupSteps steps = steps_running({});
  std::size_t stack = 0;
  std::string name;
  steps.build_context = [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    return build_app_context();
  };
  std::ostringstream errors;
  ASSERT_EQ(start(empty_builder(), steps, errors), 0);
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  EXPECT_EQ(name, kContextThreadName);
}

TEST(Startup, EachFailureExits101WithItsMessage) {
  struct Case {
    const char* what;
    StartupSteps steps;
    std::string message;
  };
  StartupSteps no_thread = steps_running({});
  no_thread.start_thread = [](std::size_t, const char*, void* (*)(void*), void*, pthread_t*) {
    return EAGAIN;
  };
  StartupSteps panicking = steps_running({});
  panicking.build_context = []() -> AppContext { throw std::runtime_error("boom"); };
  StartupSteps host_fails = steps_running(fail("cannot open a display"));

  for (Case& c : std::vector<Case>{
           {"thread", no_thread, "unable to create thread with 8MiB stack: Resource temporarily unavailable\n"},
           {"context", panicking, "the generated Kest application context panicked during creation\n"},
           {"host", host_fails, "error while running the Kest application: cannot open a display\n"},
       }) {
    std::ostringstream errors;
    EXPECT_EQ(start(empty_builder(), c.steps, errors), 101) << c.what;
    EXPECT_EQ(errors.str(), c.message) << c.what;
  }
}

TEST(LaunchOptions, OnlyTheAutomationSwitch) {
  const char* none[] = {"kest"};
  const char* automation[] = {"kest", "--automation"};
  const char* unknown[] = {"kest", "--verbose"};
  EXPECT_FALSE(parse_launch_options(1, none).value().automation);
  EXPECT_TRUE(parse_launch_options(2, automation).value().automation);
  auto refused = parse_launch_options(2, unknown);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "unknown argument: --verbose");
}

}  // namespace
}  // namespace kest
