// The start-up sequence and its failures, each of which ends the process with 101.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <pthread.h>

#include "app/app_context.h"
#include "app/host_builder.h"

namespace kest {

inline constexpr int kStartupFailureStatus = 101;
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "generated-ctx";

// Starts `body(arg)` on a new thread with the given stack size and name; returns
// 0 or an errno value, like pthread_create.
using ThreadStarter =
    std::function<int(std::size_t stack, const char* name, void* (*body)(void*), void* arg,
                       pthread_t* thread)>;

int start_named_thread(std::size_t stack, const char* name, void* (*body)(void*), void* arg,
                       pthread_t* thread);

struct StartupSteps {
  std::function<AppContext()> build_context = build_app_context;
  ThreadStarter start_thread = start_named_thread;
  std::function<Result<void>(const HostBuilder&, const AppContext&)> run_host;
};

// Runs steps 3–5 for an assembled builder and returns the process's exit status.
int start(const HostBuilder& builder, const StartupSteps& steps, std::ostream& errors);

}  // namespace kest
