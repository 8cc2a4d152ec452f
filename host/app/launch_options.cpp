// Options are recognised before anything starts, so that --help and --version
// answer without a display and a typo is an error rather than a file name.
#include "app/launch_options.h"

namespace kest {

// Reads argv from index 1, past the program name, and stops at the first unknown option, so flags
// gathered before it are lost with the error. Options and files may be mixed: "a.pdf --version"
// both adds a file and sets version.
Result<LaunchOptions> parse_launch_options(int argc, const char* const* argv) {
  LaunchOptions options;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The empty check has to come before front(), which is undefined on an empty view; an empty
    // argument is therefore kept as a file name. A lone "-" falls through to the option branches
    // and is rejected.
    if (options_ended || arg.empty() || arg.front() != '-') {
      options.files.emplace_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == kAutomationFlag) {
      options.automation = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      return fail("unknown option: " + std::string(arg) + " (kest --help lists the options)");
    }
  }
  return options;
}

std::string usage_text(const AppConfig& config) {
  const std::string name(config.product_name);
  return "Usage: kest [OPTION...] [FILE]\n" + std::string(config.description) +
         "\n\n"
         "Opens FILE, a PDF or a PNG, JPEG, TIFF, BMP, GIF or WebP image. When " + name +
         " is\nalready running, FILE opens in its window.\n\n"
         "Options:\n"
         "  -h, --help      show this help and exit\n"
         "  --version       show the version and exit\n"
         "  --automation    let WebDriver drive the window, with scripted file dialogs\n"
         "                  (for end-to-end tests; such a run stays on its own)\n";
}

std::string version_text(const AppConfig& config) {
  return std::string(config.product_name) + " " + std::string(config.version) + "\n";
}

// Zero or one file gives an empty string, so front() below has an element to return. Three files
// give "not the 2 others", two give "not the 1 other".
std::string extra_files_warning(const LaunchOptions& options) {
  if (options.files.size() < 2) return {};
  return "kest: Kest shows one file at a time; opening " + options.files.front() + " and not the " +
         std::to_string(options.files.size() - 1) + " other" +
         (options.files.size() == 2 ? "" : "s") + "\n";
}

}  // namespace kest
