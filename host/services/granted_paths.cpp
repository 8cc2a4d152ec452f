// Canonical comparison: symbolic links and ".." are resolved before any check.
#include "services/granted_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "services/page_path.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

Error forbidden(std::string_view path) { return fail("forbidden path: " + std::string(path)); }

// The canonical form of `path`: the file itself when it exists, else its
// canonical folder plus its name (a file about to be created by a save).
std::optional<fs::path> canonical_form(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::canonical(path, ec);
  if (!ec) return resolved;
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  fs::path folder = fs::canonical(path.parent_path(), ec);
  if (ec) return std::nullopt;
  return folder / name;
}

bool is_inside(const fs::path& path, const fs::path& folder) {
  if (folder.empty()) return false;
  auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end();
}

}  // namespace

GrantedPaths::GrantedPaths(fs::path protected_dir) {
  if (protected_dir.empty()) return;
  std::error_code ec;
  // The folder may not exist yet; its lexical form still protects it once created.
  fs::path canonical = fs::weakly_canonical(protected_dir, ec);
  protected_dir_ = ec ? protected_dir.lexically_normal() : canonical;
  // "/a/b/" would end in an empty element that no path inside the folder shares.
  if (!protected_dir_.has_filename()) protected_dir_ = protected_dir_.parent_path();
}

void GrantedPaths::grant(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos || path.front() != '/') return;
  if (auto canonical = canonical_form(fs::path(path))) {
    std::lock_guard lock(mutex_);
    granted_.insert(*canonical);
  }
}

Result<fs::path> GrantedPaths::check(std::string_view path) const {
  if (path.empty() || path.find('\0') != std::string_view::npos || path.front() != '/') {
    return forbidden(path);
  }
  const auto native = to_native_path(path);
  if (!native) return forbidden(path);
  auto canonical = canonical_form(fs::path(*native));
  if (!canonical || is_inside(*canonical, protected_dir_)) return forbidden(path);
  std::error_code ec;
  if (fs::is_directory(*canonical, ec)) return forbidden(path);
  std::lock_guard lock(mutex_);
  if (!granted_.contains(*canonical)) return forbidden(path);
  return *canonical;
}

}  // namespace kest
