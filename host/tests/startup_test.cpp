// The start-up sequence: each failure ends with 101 and its message; the
// context is built on its own named thread with an 8 MiB stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/launch_options.h"
#include "app/startup.h"

namespace kest {
namespace {

// Runs the start-up with some of its steps replaced and checks the exit code and the exact text on
// the error stream. A test takes steps whose host is a stub, overwrites the one step it is about
// and passes them to start, so no display is needed. The later tests cover the command line: how
// arguments become switches and files, which options are refused, and the texts shown for the
// version, the usage and surplus files.
HostBuilder empty_builder() { return HostBuilder{}; }

// The outcome is copied into the stub, but ran is a bare pointer and must outlive the steps; null
// means that nobody asks whether the host ran. An empty outcome is success.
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
  // This step is called on the context's own thread, so pthread_self() here is the thread under
  // test. The results go to locals that are read only after start has returned.
  steps.build_context = [&] {
    pthread_attr_t attr;
    // Reads the attributes of the running thread rather than those it was asked to have; the
    // filled attr has to be destroyed afterwards.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    // Linux limits a thread's name to 16 bytes with its terminator, and a shorter buffer could
    // make the call fail.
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
  // Like pthread_create, the stub returns the error number instead of setting errno. The text for
  // EAGAIN is the end of the expected message.
  no_thread.start_thread = [](std::size_t, const char*, void* (*)(void*), void*, pthread_t*) {
    return EAGAIN;
  };
  StartupSteps panicking = steps_running({});
  // The return type must be spelled out, since a body that only throws would be deduced as void.
  // The exception's own "boom" is not part of the expected message.
  panicking.build_context = []() -> AppContext { throw std::runtime_error("boom"); };
  StartupSteps host_fails = steps_running(fail("cannot open a display"));

  for (Case& c : std::vector<Case>{
           {"thread", no_thread, "unable to create thread with 8MiB stack: Resource temporarily unavailable\n"},
           {"context", panicking, "the generated Kest application context panicked during creation\n"},
           {"host", host_fails, "error while running the Kest application: cannot open a display\n"},
       }) {
    // A new stream for each case, so the comparison covers all that this start wrote.
    std::ostringstream errors;
    EXPECT_EQ(start(empty_builder(), c.steps, errors), 101) << c.what;
    EXPECT_EQ(errors.str(), c.message) << c.what;
  }
}

TEST(LaunchOptions, FilesSwitchesAndRefusals) {
  struct Case {
    std::vector<const char*> argv;
    bool automation, help, version;
    std::vector<std::string> files;
  };
  for (const auto& c : std::vector<Case>{
           {{"kest"}, false, false, false, {}},
           {{"kest", "--automation"}, true, false, false, {}},
           {{"kest", "paper.pdf"}, false, false, false, {"paper.pdf"}},
           {{"kest", "--automation", "/tmp/a b.pdf", "c.png"}, true, false, false, {"/tmp/a b.pdf", "c.png"}},
           {{"kest", "--help"}, false, true, false, {}},
           {{"kest", "-h"}, false, true, false, {}},
           {{"kest", "--version"}, false, false, true, {}},
           // After "--" everything is a file, even a name that looks like an option.
           {{"kest", "--", "--help", "-x.pdf"}, false, false, false, {"--help", "-x.pdf"}},
       }) {
    auto parsed = parse_launch_options(static_cast<int>(c.argv.size()), c.argv.data());
    // Fatal, because the lines below read value(), which needs a parse that succeeded.
    ASSERT_TRUE(parsed.ok()) << c.argv.back();
    EXPECT_EQ(parsed.value().automation, c.automation) << c.argv.back();
    EXPECT_EQ(parsed.value().help, c.help) << c.argv.back();
    EXPECT_EQ(parsed.value().version, c.version) << c.argv.back();
    EXPECT_EQ(parsed.value().files, c.files) << c.argv.back();
  }
  // There is no short -v although -h exists, a switch takes no value, and a lone "-" is not a
  // file. The valid file after each one shows that a single unknown option refuses the whole
  // command line.
  for (const char* option : {"--verbose", "-v", "--automation=1", "-"}) {
    const char* argv[] = {"kest", option, "paper.pdf"};
    auto refused = parse_launch_options(3, argv);
    ASSERT_FALSE(refused.ok()) << option;
    EXPECT_EQ(refused.error(), "unknown option: " + std::string(option) + " (kest --help lists the options)");
  }
}

TEST(LaunchOptions, AnswersAndWarnings) {
  const auto& config = builtin_config();
  EXPECT_EQ(version_text(config), "Kest 0.1.2\n");
  EXPECT_TRUE(usage_text(config).starts_with("Usage: kest [OPTION...] [FILE]\n"));
  EXPECT_NE(usage_text(config).find("--version"), std::string::npos);

  // The first file is the one opened and the rest are counted: none or one gives no warning, two
  // give "1 other" and three "2 others".
  LaunchOptions options;
  EXPECT_EQ(extra_files_warning(options), "");
  options.files = {"a.pdf"};
  EXPECT_EQ(extra_files_warning(options), "");
  options.files = {"a.pdf", "b.pdf"};
  EXPECT_EQ(extra_files_warning(options), "kest: Kest shows one file at a time; opening a.pdf and not the 1 other\n");
  options.files = {"a.pdf", "b.pdf", "c.png"};
  EXPECT_EQ(extra_files_warning(options), "kest: Kest shows one file at a time; opening a.pdf and not the 2 others\n");
}

}  // namespace
}  // namespace kest
