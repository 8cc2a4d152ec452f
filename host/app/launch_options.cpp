// Unknown arguments are an error rather than silently ignored.
#include "app/launch_options.h"

namespace kest {

Result<LaunchOptions> parse_launch_options(int argc, const char* const* argv) {
  LaunchOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == kAutomationFlag) {
      options.automation = true;
    } else {
      return fail("unknown argument: " + std::string(arg));
    }
  }
  return options;
}

}  // namespace kest
