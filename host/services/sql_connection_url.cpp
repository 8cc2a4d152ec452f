// The database name must stay a file of the configuration folder, whatever the page sends.
#include "services/sql_connection_url.h"

#include <array>

namespace kest {

namespace {

constexpr std::string_view kScheme = "sqlite:";

// Opening "kest.db-wal" as a database of its own would write into another
// database's log and could corrupt it.
bool is_companion_file(std::string_view name) {
  constexpr std::array<std::string_view, 3> kSuffixes{"-wal", "-shm", "-journal"};
  for (auto suffix : kSuffixes) {
    if (name.ends_with(suffix)) return true;
  }
  return false;
}

}  // namespace

Result<std::filesystem::path> database_file(std::string_view url,
                                            const std::filesystem::path& config_dir) {
  if (!url.starts_with(kScheme)) return fail("invalid connection url: " + std::string(url));
  const std::string_view name = url.substr(kScheme.size());
  if (name.empty() || name == "." || name.find('/') != std::string_view::npos ||
      name.find("..") != std::string_view::npos || name.find('\0') != std::string_view::npos ||
      is_companion_file(name)) {
    return fail("invalid database name in connection url: " + std::string(url));
  }
  if (config_dir.empty()) return fail("no configuration folder was found");
  return config_dir / name;
}

}  // namespace kest
