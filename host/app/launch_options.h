// The command line: at most one file to open, the automation switch that
// end-to-end tests pass through WebKitWebDriver, and --help / --version.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "core/result.h"

namespace kest {

inline constexpr std::string_view kAutomationFlag = "--automation";

struct LaunchOptions {
  bool automation = false;
  bool help = false;
  bool version = false;
  // Files named on the command line, as given; Kest opens the first.
  std::vector<std::string> files;
};

// An unknown option is an error; "--" ends the options, so a file whose name
// starts with "-" can still be named.
Result<LaunchOptions> parse_launch_options(int argc, const char* const* argv);

// The answers to --help and --version, for standard output.
std::string usage_text(const AppConfig& config);
std::string version_text(const AppConfig& config);

// What standard error says when more than one file was named, or nothing.
std::string extra_files_warning(const LaunchOptions& options);

}  // namespace kest
