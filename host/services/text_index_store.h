// The stored text of documents' pages, in the host's own connection to the marks database.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"

namespace kest {

// Which file, in which state, some stored text belongs to.
struct TextIndexKey {
  // Names the file's content by its fingerprint: the same key means the same text, wherever
  // the file is and whenever it was touched.
  std::string content;
  // Where the file is: a new version of a path replaces the old one's text.
  std::string path;
};

// The key of the file at `path` as it is on disk now (reads the whole file).
Result<TextIndexKey> text_index_key(const std::filesystem::path& path);

class TextIndexStore {
 public:
  // Opens (creating when missing) the database file and its two tables.
  static Result<TextIndexStore> open(const std::filesystem::path& database);

  // The stored document for `key` read with the page's folding `fold_version`, created when
  // missing; the text of every other version of the same path is deleted.
  Result<std::int64_t> document(const TextIndexKey& key, int fold_version, int page_count);
  // The stored text of each page, 1-based page i at index i - 1; pages never stored are empty.
  Result<std::vector<std::optional<std::string>>> pages(std::int64_t document, int page_count);
  // Stores (or replaces) pages' text in one transaction.
  Result<void> save(std::int64_t document, const std::vector<std::pair<int, std::string>>& pages);

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit TextIndexStore(sqlite3* db) : db_(db) {}

  std::unique_ptr<sqlite3, Close> db_;
};

}  // namespace kest
