// The last ten files opened, newest first, kept in the database beside the marks.
// The host keeps the list, not the page: opening an entry grants its path, so
// only a path that was once granted may enter it.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "services/granted_paths.h"
#include "services/sql_database.h"

namespace kest {

struct RecentFile {
  std::string path;    // as the page opened it: marks belong to a file by this text
  std::string name;    // its last component
  std::string folder;  // its folder, the home folder written "~"
  bool found;          // whether a file is still there
  std::int64_t marks;  // how many marks the database holds for it
};

class RecentFiles {
 public:
  // `database` is the marks' database file; `home` shortens folders to "~".
  RecentFiles(std::filesystem::path database, std::filesystem::path home);

  // Puts a granted path at the top of the list; anything else is refused.
  Result<void> record(const GrantedPaths& granted, const std::string& path);
  Result<std::vector<RecentFile>> list();
  // Grants a path of the list, as picking it in the open dialog would.
  Result<void> reopen(GrantedPaths& granted, const std::string& path);
  Result<void> remove(const std::string& path);

 private:
  Result<SqlDatabase*> database();

  std::filesystem::path file_;
  std::filesystem::path home_;
  std::mutex mutex_;  // one statement at a time on the one connection
  std::optional<SqlDatabase> database_;
};

// "~/papers" for a folder inside `home`, the folder itself otherwise.
std::string display_folder(const std::filesystem::path& folder, const std::filesystem::path& home);

}  // namespace kest
