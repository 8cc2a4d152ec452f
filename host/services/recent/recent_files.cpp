// A table of its own in the marks' database, made when first needed.
#include "services/recent/recent_files.h"

#include <sys/stat.h>

namespace kest {

namespace fs = std::filesystem;

namespace {

// Keeps the list of recent files in one table and answers from it what the welcome list shows:
// path, name, shortened folder, presence on disk and number of marks. Each public method takes the
// mutex, gets the connection from database(), which opens it on first use, and then runs its
// statements through it. Recording writes the row and then trims the table; listing reads it back
// in the same order. Reopening grants a path only when the table holds it.
constexpr const char* kCreateTable = R"sql(CREATE TABLE IF NOT EXISTS recent_files (
  filePath TEXT PRIMARY KEY,
  openedAt TEXT NOT NULL
))sql";

// Each open replaces the row, so the newest rowid also breaks a tie of the clock.
constexpr const char* kRecord = R"sql(INSERT OR REPLACE INTO recent_files (filePath, openedAt)
  VALUES ($1, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))sql";
// Sorts exactly as kList does, so the rows kept are the ones listed: with ten rows and a new path
// recorded, the eleventh in this order goes.
constexpr const char* kTrim = R"sql(DELETE FROM recent_files WHERE filePath NOT IN
  (SELECT filePath FROM recent_files ORDER BY openedAt DESC, rowid DESC LIMIT 10))sql";
constexpr const char* kList =
    "SELECT filePath FROM recent_files ORDER BY openedAt DESC, rowid DESC LIMIT 10";
constexpr const char* kContains = "SELECT 1 AS listed FROM recent_files WHERE filePath = $1";
constexpr const char* kRemove = "DELETE FROM recent_files WHERE filePath = $1";
// The marks' table appears with the first mark list; before that every count is 0.
constexpr const char* kHasMarks =
    "SELECT 1 AS present FROM sqlite_master WHERE type = 'table' AND name = 'annotations'";
constexpr const char* kCountMarks =
    "SELECT COUNT(*) AS marks FROM annotations WHERE filePath = $1";

// Follows symbolic links. A folder, a missing file and a path that cannot be examined all count as
// not found.
bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The database hands rows back as JSON text; this turns them into an array with one object per
// row, empty when nothing matched.
Result<Json> rows(SqlDatabase& db, const char* query, const Json& values) {
  auto selected = db.select(query, values);
  if (!selected) return fail(selected.error());
  return Json::parse(selected.value().text);
}

}  // namespace

// Works on the text of the paths alone and never asks the disk. With home "/home/u",
// "/home/u/papers" becomes "~/papers", while "/home/v" is "../v" relative to home and stays whole.
std::string display_folder(const fs::path& folder, const fs::path& home) {
  const fs::path normal_home = home.lexically_normal();
  // With "/" as home, every absolute folder would count as inside it.
  if (!normal_home.empty() && normal_home != "/") {
    const fs::path inside = folder.lexically_normal().lexically_relative(normal_home);
    if (inside == ".") return "~";
    // The relative path is empty when one path is absolute and the other is not; a leading ".."
    // means the folder lies outside home.
    if (!inside.empty() && *inside.begin() != "..") return "~/" + inside.generic_string();
  }
  return folder.string();
}

RecentFiles::RecentFiles(fs::path database, fs::path home)
    : file_(std::move(database)), home_(std::move(home)) {}

// Call with mutex_ held. The connection is kept only once the table exists, so a failed opening
// leaves database_ empty and the next call tries again.
Result<SqlDatabase*> RecentFiles::database() {
  if (!database_) {
    auto opened = SqlDatabase::open(file_);
    if (!opened) return fail(opened.error());
    if (auto made = opened.value().execute(kCreateTable, Json::array()); !made) {
      return fail(made.error());
    }
    database_.emplace(std::move(opened.value()));
  }
  return &*database_;
}

Result<void> RecentFiles::record(const GrantedPaths& granted, const std::string& path) {
  // The page may only remember what it was allowed to open.
  if (auto allowed = granted.check(path); !allowed) return fail(allowed.error());
  // The check above needs neither the database nor the lock, so a refused path never causes the
  // database to be opened.
  std::lock_guard lock(mutex_);
  auto db = database();
  if (!db) return fail(db.error());
  if (auto done = db.value()->execute(kRecord, Json::array({path})); !done) return fail(done.error());
  // Trimming comes after the insert so that the new row is counted among the ten. If it fails, the
  // path is already recorded although the caller gets an error.
  if (auto done = db.value()->execute(kTrim, Json::array()); !done) {
    return fail(done.error());
  }
  return {};
}

Result<std::vector<RecentFile>> RecentFiles::list() {
  std::lock_guard lock(mutex_);
  auto db = database();
  if (!db) return fail(db.error());
  auto listed = rows(*db.value(), kList, Json::array());
  if (!listed) return fail(listed.error());
  // Asked once for the whole list: counting in a table that does not exist would be an SQL error
  // and fail the listing.
  auto has_marks = rows(*db.value(), kHasMarks, Json::array());
  if (!has_marks) return fail(has_marks.error());

  std::vector<RecentFile> files;
  for (const Json& row : listed.value()) {
    const auto path = row.at("filePath").get<std::string>();
    std::int64_t marks = 0;
    if (!has_marks.value().empty()) {
      auto counted = rows(*db.value(), kCountMarks, Json::array({path}));
      if (!counted) return fail(counted.error());
      // COUNT(*) yields one row even when no mark matches, so the first row is there to read.
      marks = counted.value().at(0).at("marks").get<std::int64_t>();
    }
    const fs::path file(path);
    files.push_back({path, file.filename().string(), display_folder(file.parent_path(), home_),
                     is_regular_file(path), marks});
  }
  return files;
}

Result<void> RecentFiles::reopen(GrantedPaths& granted, const std::string& path) {
  std::lock_guard lock(mutex_);
  auto db = database();
  if (!db) return fail(db.error());
  auto listed = rows(*db.value(), kContains, Json::array({path}));
  if (!listed) return fail(listed.error());
  if (listed.value().empty()) return fail("not a recent file: " + path);
  granted.grant(path);
  return {};
}

// Removing a path that is not listed deletes nothing and still succeeds. Grants already given are
// left as they are.
Result<void> RecentFiles::remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto db = database();
  if (!db) return fail(db.error());
  if (auto done = db.value()->execute(kRemove, Json::array({path})); !done) return fail(done.error());
  return {};
}

}  // namespace kest
