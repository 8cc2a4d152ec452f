// One open SQLite database with the settings every connection of the page gets.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/service.h"

namespace kest {

class SqlDatabase {
 public:
  // Creates the folder and the file when missing. A new file is put in WAL mode;
  // every connection gets foreign keys, synchronous=FULL and a busy timeout.
  // Errors are SQLite's message text.
  static Result<SqlDatabase> open(const std::filesystem::path& file);

  // Runs every statement of `query` in turn with `values` bound (see sql_binding.h).
  // {rowsAffected, lastInsertId}
  Result<Json> execute(std::string_view query, const Json& values);
  // Runs the one statement `query` once per list of values in `rows`, all in one transaction:
  // every row is stored, or, at the first failure, none. Preparing once and committing once is
  // what makes thousands of rows cheap. {rowsAffected}
  Result<Json> execute_many(std::string_view query, const Json& rows);
  // The rows of every statement of `query`, in result order, each an object keyed by column name,
  // written as JSON text while the statements step.
  Result<JsonText> select(std::string_view query, const Json& values);

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit SqlDatabase(sqlite3* db) : db_(db) {}
  // Appends the rows to `rows`, the text of a JSON list still open ("[" and the rows so far).
  Result<void> run(std::string_view query, const Json& values, std::string* rows,
                   std::int64_t* changes);

  std::unique_ptr<sqlite3, Close> db_;
};

}  // namespace kest
