// Context creation on its own 8 MiB thread, then the host on the main thread.
#include "app/startup.h"

#include <cstring>
#include <exception>
#include <optional>
#include <ostream>

namespace kest {

namespace {

struct ContextJob {
  const std::function<AppContext()>* build;
  std::optional<AppContext> context;
};

void* build_context_thread(void* arg) {
  // Named here as well: the name the starting thread gives may come after this body has begun.
  pthread_setname_np(pthread_self(), kContextThreadName);
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->context.emplace((*job->build)());
  } catch (...) {
    // Leaves context empty: the main thread reports it after joining.
  }
  return nullptr;
}

}  // namespace

int start_named_thread(std::size_t stack, const char* name, void* (*body)(void*), void* arg,
                       pthread_t* thread) {
  pthread_attr_t attr;
  if (int err = pthread_attr_init(&attr)) return err;
  int err = pthread_attr_setstacksize(&attr, stack);
  if (!err) err = pthread_create(thread, &attr, body, arg);
  pthread_attr_destroy(&attr);
  if (!err) pthread_setname_np(*thread, name);
  return err;
}

int start(const HostBuilder& builder, const StartupSteps& steps, std::ostream& errors) {
  if (auto setup = builder.run_setup(); !setup) {
    errors << "error while running the Kest application: " << setup.error() << "\n";
    return kStartupFailureStatus;
  }

  ContextJob job{&steps.build_context, std::nullopt};
  pthread_t thread;
  if (int err = steps.start_thread(kContextThreadStack, kContextThreadName, build_context_thread,
                                   &job, &thread)) {
    errors << "unable to create thread with 8MiB stack: " << std::strerror(err) << "\n";
    return kStartupFailureStatus;
  }
  pthread_join(thread, nullptr);
  if (!job.context) {
    errors << "the generated Kest application context panicked during creation\n";
    return kStartupFailureStatus;
  }

  if (auto ran = steps.run_host(builder, *job.context); !ran) {
    errors << "error while running the Kest application: " << ran.error() << "\n";
    return kStartupFailureStatus;
  }
  return 0;
}

}  // namespace kest
