// Values between the page's JSON and SQLite: what binds to $1, $2, … and what comes back.
#pragma once

#include <sqlite3.h>

#include <string>

#include "bridge/service.h"

namespace kest {

// Every value must be a string, a number or null; anything else is refused
// before any statement runs.
Result<void> check_bind_values(const Json& values);

// Binds values[k - 1] to the parameter $k (or ?k, or the k-th "?") of the
// statement: strings as TEXT, null as NULL, every number as a 64-bit float. A
// parameter with no value, or of another form (":name"), is an error.
Result<void> bind_values(sqlite3_stmt* statement, const Json& values);

// Appends one column of the current row as JSON text: NULL as null, TEXT as a
// string, INTEGER and REAL as numbers, a BLOB as a list of byte values.
void append_column_json(std::string& out, sqlite3_stmt* statement, int column);

}  // namespace kest
