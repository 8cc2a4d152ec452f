// XDG base directories; no folder is created here.
#include "services/app_dirs.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace kest {

namespace {

// Works out the config, data and cache folders for one identifier. base() takes the XDG variable
// or a default under home(), which tries HOME, then the password database, then the root.
std::filesystem::path home() {
  if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// Unset, empty and relative values all fall back.
std::filesystem::path base(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && *value == '/') return value;
  return home() / fallback;
}

}  // namespace

AppDirs app_dirs(std::string_view identifier) {
  const std::filesystem::path id(identifier);
  return {base("XDG_CONFIG_HOME", ".config") / id, base("XDG_DATA_HOME", ".local/share") / id,
          base("XDG_CACHE_HOME", ".cache") / id};
}

}  // namespace kest
