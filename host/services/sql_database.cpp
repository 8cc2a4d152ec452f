// Statements run one after another in SQLite's own implicit transactions; nothing is retried.
#include "services/sql_database.h"

#include <system_error>
#include <vector>

#include "services/sql_binding.h"
#include "services/sql_confinement.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// Another process (a second Kest, a backup tool) may hold the lock for a moment.
constexpr int kBusyTimeoutMs = 5000;

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// A refusal of the confinement reads the same whether it came at preparing or at running (a
// VACUUM INTO is refused while it runs).
Error sqlite_error(sqlite3* db) {
  if (sqlite3_errcode(db) == SQLITE_AUTH) return fail(kNotAuthorized);
  return fail(sqlite3_errmsg(db));
}

// One key of a statement's row objects, written once per statement: `"name":` and the column whose
// value it takes.
struct RowKey {
  std::string text;
  int column;
};

// A name given to several columns is one key: it keeps the place of its first column and takes
// the value of its last.
Result<std::vector<RowKey>> row_keys(sqlite3_stmt* statement) {
  std::vector<std::string> names;
  std::vector<RowKey> keys;
  const int columns = sqlite3_column_count(statement);
  for (int c = 0; c < columns; ++c) {
    const char* name = sqlite3_column_name(statement, c);
    if (!name) return fail("out of memory");
    std::size_t k = 0;
    while (k < names.size() && names[k] != name) ++k;
    if (k < names.size()) {
      keys[k].column = c;
      continue;
    }
    names.emplace_back(name);
    std::string text;
    append_json_string(text, name);
    text += ':';
    keys.push_back(RowKey{std::move(text), c});
  }
  return keys;
}

void append_row(std::string& out, sqlite3_stmt* statement, const std::vector<RowKey>& keys) {
  out += '{';
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k > 0) out += ',';
    out += keys[k].text;
    append_column_json(out, statement, keys[k].column);
  }
  out += '}';
}

Result<void> exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return sqlite_error(db);
  return {};
}

// An empty file is a new database: WAL mode is recorded in the file and stays with it.
Result<bool> is_empty(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &raw, nullptr) != SQLITE_OK) {
    return sqlite_error(db);
  }
  Statement statement(raw);
  if (sqlite3_step(raw) != SQLITE_ROW) return sqlite_error(db);
  return sqlite3_column_int64(raw, 0) == 0;
}

}  // namespace

Result<SqlDatabase> SqlDatabase::open(const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    return fail("cannot create the configuration folder " + file.parent_path().string() + ": " +
                ec.message());
  }
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  SqlDatabase database(raw);  // closes the handle on every failure below
  if (rc != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);

  auto empty = is_empty(raw);  // also the first read: a file that is no database fails here
  if (!empty) return fail(empty.error());
  if (empty.value()) {
    if (auto wal = exec(raw, "PRAGMA journal_mode = WAL"); !wal) return fail(wal.error());
  }
  // FULL: a mark the user saw saved survives a power cut, in WAL mode too.
  if (auto set = exec(raw, "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL"); !set) {
    return fail(set.error());
  }
  if (auto confined = confine_to_own_database(raw); !confined) return fail(confined.error());
  return database;
}

Result<Json> SqlDatabase::execute(std::string_view query, const Json& values) {
  std::int64_t changes = 0;
  if (auto ran = run(query, values, nullptr, &changes); !ran) return fail(ran.error());
  return Json{{"rowsAffected", changes}, {"lastInsertId", sqlite3_last_insert_rowid(db_.get())}};
}

Result<Json> SqlDatabase::execute_many(std::string_view query, const Json& rows) {
  sqlite3* db = db_.get();
  if (!rows.is_array()) return fail("rows must be a list");
  for (const Json& values : rows) {
    if (!values.is_array()) return fail("every row must be a list of values");
    if (auto checked = check_bind_values(values); !checked) return fail(checked.error());
  }
  if (query.find('\0') != std::string_view::npos) return fail("the query contains a NUL character");
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, query.data(), static_cast<int>(query.size()), &raw, &tail) != SQLITE_OK) {
    return sqlite_error(db);
  }
  Statement statement(raw);
  if (!raw) return fail("the query holds no statement");
  // One statement only: the rows bind to it, and nothing else may ride along unbound.
  const std::string_view rest(tail, static_cast<std::size_t>(query.data() + query.size() - tail));
  if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    return fail("execute many takes one statement");
  }
  if (auto begun = exec(db, "BEGIN IMMEDIATE"); !begun) return fail(begun.error());
  std::int64_t changes = 0;
  for (const Json& values : rows) {
    sqlite3_reset(raw);
    sqlite3_clear_bindings(raw);
    auto bound = bind_values(raw, values);
    const int rc = bound ? sqlite3_step(raw) : SQLITE_ERROR;
    if (!bound || (rc != SQLITE_DONE && rc != SQLITE_ROW)) {
      Error failed = bound ? sqlite_error(db) : fail(bound.error());
      sqlite3_reset(raw);
      exec(db, "ROLLBACK");
      return failed;
    }
    changes += sqlite3_changes64(db);
  }
  if (auto committed = exec(db, "COMMIT"); !committed) {
    exec(db, "ROLLBACK");
    return fail(committed.error());
  }
  return Json{{"rowsAffected", changes}};
}

Result<JsonText> SqlDatabase::select(std::string_view query, const Json& values) {
  JsonText rows{"["};
  std::int64_t changes = 0;
  if (auto ran = run(query, values, &rows.text, &changes); !ran) return fail(ran.error());
  rows.text += ']';
  return rows;
}

Result<void> SqlDatabase::run(std::string_view query, const Json& values, std::string* rows,
                              std::int64_t* changes) {
  sqlite3* db = db_.get();
  // SQLite stops reading a statement at a NUL; the rest would silently not run.
  if (query.find('\0') != std::string_view::npos) return fail("the query contains a NUL character");
  const char* next = query.data();
  const char* end = query.data() + query.size();
  while (next < end) {
    sqlite3_stmt* raw = nullptr;
    const char* start = next;
    if (sqlite3_prepare_v2(db, start, static_cast<int>(end - start), &raw, &next) != SQLITE_OK) {
      return sqlite_error(db);
    }
    if (!raw) {
      if (next == start) break;  // nothing more SQLite can read
      continue;                  // an empty statement, white space or a comment
    }
    Statement statement(raw);
    if (auto bound = bind_values(raw, values); !bound) return bound;

    const auto changes_before = sqlite3_total_changes64(db);
    std::vector<RowKey> keys;
    if (rows) {
      auto named = row_keys(raw);
      if (!named) return fail(named.error());
      keys = std::move(named.value());
    }
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      if (!rows) continue;
      if (rows->back() != '[') *rows += ',';  // every row but the first follows a '}'
      append_row(*rows, raw, keys);
    }
    if (rc != SQLITE_DONE) return sqlite_error(db);
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE, so it
    // belongs to this statement only when the statement changed something.
    if (sqlite3_total_changes64(db) != changes_before) *changes += sqlite3_changes64(db);
  }
  return {};
}

}  // namespace kest
