// Two tables beside the marks: one row per indexed file version, one per page of text.
#include "services/text_index_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "services/identity/file_fingerprint.h"
#include "services/pdf_child_files.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// The page's SQL connection may be writing marks at the same moment.
constexpr int kBusyTimeoutMs = 5000;

// Runs on every open, so each statement must do nothing when its table or index already exists; a
// column changed here would not reach a database created earlier. The UNIQUE pair is what turns a
// second insert of the same content and folding into a conflict. The cascade clears a document's
// pages with its row, but only on a connection where foreign_keys is switched on.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS text_index_documents (
  -- Never reused: the host keeps text in memory by this id.
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  content_key TEXT NOT NULL,
  path TEXT NOT NULL,
  fold_version INTEGER NOT NULL,
  page_count INTEGER NOT NULL,
  UNIQUE (content_key, fold_version)
);
CREATE INDEX IF NOT EXISTS idx_text_index_documents_path ON text_index_documents(path);
CREATE TABLE IF NOT EXISTS text_index_pages (
  document INTEGER NOT NULL REFERENCES text_index_documents(id) ON DELETE CASCADE,
  page INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (document, page)
) WITHOUT ROWID;
)sql";

// Ends a prepared statement on every way out of a scope, early error returns included.
struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// The message belongs to the connection's latest call, so take it before anything else runs on
// `db`.
Error sqlite_error(sqlite3* db) { return fail(std::string("text index: ") + sqlite3_errmsg(db)); }

// On failure SQLite leaves `raw` null, so there is nothing to finalize before returning.
Result<Statement> prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return sqlite_error(db);
  return Statement(raw);
}

// Accepts several statements separated by semicolons and stops at the first that fails.
Result<void> exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return sqlite_error(db);
  return {};
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` need not outlive the call. Indexes start
// at 1, matching ?1 in the SQL.
void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

// The fingerprint is taken from the open descriptor, so a path replaced meanwhile cannot mix two
// files. A file of 1024 bytes gets a content key ending in ":1024".
Result<TextIndexKey> text_index_key(const fs::path& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    return fail("cannot read " + path.string() + ": " + std::generic_category().message(errno));
  }
  auto fingerprint = fingerprint_of(file.get());
  if (!fingerprint) return fail(fingerprint.error());
  // The content alone: the same file copied, moved or touched keeps its text.
  return TextIndexKey{"sha256:" + fingerprint.value().sha256 + ":" +
                          std::to_string(fingerprint.value().version.size),
                      path.string()};
}

Result<TextIndexStore> TextIndexStore::open(const fs::path& database) {
  std::error_code ec;
  // SQLite creates a missing database file but not its folder. A folder that already exists is no
  // error here.
  fs::create_directories(database.parent_path(), ec);
  if (ec) return fail("cannot create the configuration folder: " + ec.message());
  sqlite3* raw = nullptr;
  // NOMUTEX leaves the connection without a lock of its own: one store must not be used from two
  // threads at once.
  int rc = sqlite3_open_v2(database.c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Takes ownership before `rc` is checked, because a failed open usually still returns a handle
  // that must be closed. `raw` is null only when SQLite had no memory for one, hence the fallback
  // to sqlite3_errstr.
  TextIndexStore store(raw);
  if (rc != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  // Set before the first statement, so that creating the tables also waits for another
  // connection's lock.
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // The stored text can always be extracted again: losing the last batch in a power cut costs
  // nothing, so it does not wait for the disk as marks do.
  if (auto set = exec(raw, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL"); !set) {
    return fail(set.error());
  }
  if (auto created = exec(raw, kSchema); !created) return fail(created.error());
  return store;
}

// Deletes, inserts and looks up in one transaction. If /a.pdf changes from content A to B, A's row
// goes with its pages and B gets a new id. If A is already stored from another path, its row is
// reused and keeps the path and page count of its first insert.
Result<std::int64_t> TextIndexStore::document(const TextIndexKey& key, int fold_version,
                                              int page_count) {
  sqlite3* db = db_.get();
  // IMMEDIATE takes the write lock at the start, so the wait happens here and no other writer can
  // come between the steps below.
  if (auto begun = exec(db, "BEGIN IMMEDIATE"); !begun) return fail(begun.error());
  auto result = [&]() -> Result<std::int64_t> {
    // The NOT clause spares the row that matches both content and folding, so reopening an
    // unchanged file keeps its pages.
    auto forget = prepare(db,
                          "DELETE FROM text_index_documents WHERE path = ?1 AND "
                          "NOT (content_key = ?2 AND fold_version = ?3)");
    if (!forget) return fail(forget.error());
    bind_text(forget.value().get(), 1, key.path);
    bind_text(forget.value().get(), 2, key.content);
    sqlite3_bind_int(forget.value().get(), 3, fold_version);
    if (sqlite3_step(forget.value().get()) != SQLITE_DONE) return sqlite_error(db);

    // Replacing on conflict would delete the old row, and with it the id and all its pages. A
    // skipped insert also steps to SQLITE_DONE.
    auto insert = prepare(db,
                          "INSERT INTO text_index_documents (content_key, path, fold_version, "
                          "page_count) VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING");
    if (!insert) return fail(insert.error());
    bind_text(insert.value().get(), 1, key.content);
    bind_text(insert.value().get(), 2, key.path);
    sqlite3_bind_int(insert.value().get(), 3, fold_version);
    sqlite3_bind_int(insert.value().get(), 4, page_count);
    if (sqlite3_step(insert.value().get()) != SQLITE_DONE) return sqlite_error(db);

    // The id is looked up because a skipped insert does not set the last inserted row id.
    auto find = prepare(db,
                        "SELECT id FROM text_index_documents WHERE content_key = ?1 AND "
                        "fold_version = ?2");
    if (!find) return fail(find.error());
    bind_text(find.value().get(), 1, key.content);
    sqlite3_bind_int(find.value().get(), 2, fold_version);
    if (sqlite3_step(find.value().get()) != SQLITE_ROW) return sqlite_error(db);
    return static_cast<std::int64_t>(sqlite3_column_int64(find.value().get(), 0));
  }();
  // The lambda's statements are finalized by now. The rollback brings back the rows deleted above,
  // and its own result is dropped so that the first error is reported.
  if (!result) {
    exec(db, "ROLLBACK");
    return result;
  }
  // A failed COMMIT can leave the transaction open, which would make the next BEGIN on this
  // connection fail.
  if (auto committed = exec(db, "COMMIT"); !committed) {
    exec(db, "ROLLBACK");
    return fail(committed.error());
  }
  return result;
}

// An absent entry means the page was never stored; an empty string means it was stored without
// text. `page_count` must not be negative, since it becomes the vector's size.
Result<std::vector<std::optional<std::string>>> TextIndexStore::pages(std::int64_t document,
                                                                     int page_count) {
  sqlite3* db = db_.get();
  auto select = prepare(db, "SELECT page, text FROM text_index_pages WHERE document = ?1");
  if (!select) return fail(select.error());
  sqlite3_bind_int64(select.value().get(), 1, document);
  std::vector<std::optional<std::string>> pages(static_cast<std::size_t>(page_count));
  int rc;
  while ((rc = sqlite3_step(select.value().get())) == SQLITE_ROW) {
    const int page = sqlite3_column_int(select.value().get(), 0);
    // Keeps the index below in range: with 3 pages, a row for page 4 is passed over.
    if (page < 1 || page > page_count) continue;
    const auto* text =
        reinterpret_cast<const char*>(sqlite3_column_text(select.value().get(), 1));
    // Asked after the text, so that it counts the bytes of that UTF-8 form. The pointer lasts only
    // until the next step, so the text is copied.
    const int bytes = sqlite3_column_bytes(select.value().get(), 1);
    pages[static_cast<std::size_t>(page - 1)].emplace(text ? text : "", static_cast<std::size_t>(bytes));
  }
  if (rc != SQLITE_DONE) return sqlite_error(db);
  return pages;
}

// One failing page undoes the whole batch. The document's row must still exist: once document()
// has deleted it, the foreign key refuses the insert and the caller gets an error.
Result<void> TextIndexStore::save(std::int64_t document,
                                  const std::vector<std::pair<int, std::string>>& pages) {
  sqlite3* db = db_.get();
  if (auto begun = exec(db, "BEGIN IMMEDIATE"); !begun) return begun;
  auto saved = [&]() -> Result<void> {
    auto insert = prepare(db,
                          "INSERT OR REPLACE INTO text_index_pages (document, page, text) "
                          "VALUES (?1, ?2, ?3)");
    if (!insert) return fail(insert.error());
    sqlite3_stmt* statement = insert.value().get();
    for (const auto& [page, text] : pages) {
      // A statement that has been stepped must be reset before it takes new values; on the first
      // round this changes nothing.
      sqlite3_reset(statement);
      sqlite3_bind_int64(statement, 1, document);
      sqlite3_bind_int(statement, 2, page);
      bind_text(statement, 3, text);
      if (sqlite3_step(statement) != SQLITE_DONE) return sqlite_error(db);
    }
    return {};
  }();
  if (!saved) {
    exec(db, "ROLLBACK");
    return saved;
  }
  if (auto committed = exec(db, "COMMIT"); !committed) {
    exec(db, "ROLLBACK");
    return committed;
  }
  return {};
}

}  // namespace kest
