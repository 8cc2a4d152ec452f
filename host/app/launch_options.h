// The command line: Kest takes no arguments except the automation switch that
// end-to-end tests pass through WebKitWebDriver.
#pragma once

#include <string>

#include "core/result.h"

namespace kest {

inline constexpr std::string_view kAutomationFlag = "--automation";

struct LaunchOptions {
  bool automation = false;
};

Result<LaunchOptions> parse_launch_options(int argc, const char* const* argv);

}  // namespace kest
