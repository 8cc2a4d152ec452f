// The set of paths the user picked in a dialog (or dropped on the window) during this run.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/result.h"

namespace kest {

class GrantedPaths {
 public:
  // `protected_dir` (the folder that holds the database) is never granted.
  explicit GrantedPaths(std::filesystem::path protected_dir = {});

  // Adds the canonical form of an absolute path, given as the system's bytes. Thread-safe.
  void grant(std::string_view path);

  // The canonical path to use for I/O when `path` (in the page's form, page_path.h) may be read
  // or written, else "forbidden path: {path}". A path that does not exist yet (a save target) is
  // compared by its canonical folder and its name.
  Result<std::filesystem::path> check(std::string_view path) const;

 private:
  std::filesystem::path protected_dir_;
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> granted_;
};

}  // namespace kest
