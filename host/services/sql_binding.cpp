// Parameters are bound by their number, not by their position: "$2, $1" binds the second value
// first.
#include "services/sql_binding.h"

#include <cctype>
#include <string>

#include "core/json_text.h"

namespace kest {

namespace {

// The value number a parameter asks for: "$3" and "?3" ask for 3, an anonymous
// "?" for its own position. 0 when the parameter has another form.
std::size_t value_number(const char* name, int position) {
  if (!name) return static_cast<std::size_t>(position);
  std::string_view text(name);
  // At most ten characters leaves nine digits after the sign, so the largest number is 999999999
  // and the sum below cannot overflow. A bare "$" is too short and gives 0.
  if (text.size() < 2 || text.size() > 10 || (text[0] != '$' && text[0] != '?')) return 0;
  std::size_t number = 0;
  for (char c : text.substr(1)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  // "$12" goes 1, then 1 * 10 + 2 = 12. "$0" also ends as 0, so the caller refuses it like a
  // parameter of another form.
  return number;
}

std::string parameter_label(const char* name) { return name ? name : "?"; }

}  // namespace

Result<void> check_bind_values(const Json& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Json& value = values[i];
    if (!value.is_string() && !value.is_number() && !value.is_null()) {
      return fail("cannot bind $" + std::to_string(i + 1) +
                  ": expected a string, a number or null, got " + value.type_name());
    }
  }
  return {};
}

Result<void> bind_values(sqlite3_stmt* statement, const Json& values) {
  // The whole list is checked first, so a bad value is refused even when no parameter asks for it.
  if (auto checked = check_bind_values(values); !checked) return checked;
  // This is the highest parameter position, not how many are written. For "?3" alone it is 3, and
  // positions 1 and 2 have no name, so they take values 1 and 2 and the list must hold three.
  const int count = sqlite3_bind_parameter_count(statement);
  for (int position = 1; position <= count; ++position) {
    const char* name = sqlite3_bind_parameter_name(statement, position);
    const std::size_t number = value_number(name, position);
    if (number == 0) {
      return fail("unsupported parameter " + parameter_label(name) + ": values bind to $1, $2, …");
    }
    // Only too few values is an error. Surplus ones are ignored, which lets several statements of
    // one query share a list and each use part of it.
    if (number > values.size()) {
      return fail("no value for parameter " + parameter_label(name) + ": " +
                  std::to_string(values.size()) + " given");
    }
    const Json& value = values[number - 1];
    int rc = SQLITE_OK;
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on how long
      // the JSON lives.
      rc = sqlite3_bind_text64(statement, position, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
    } else if (value.is_number()) {
      // A double holds whole numbers exactly only up to 2^53, so larger integers are rounded here.
      rc = sqlite3_bind_double(statement, position, value.get<double>());
    } else {
      rc = sqlite3_bind_null(statement, position);
    }
    if (rc != SQLITE_OK) return fail(sqlite3_errmsg(sqlite3_db_handle(statement)));
  }
  return {};
}

void append_column_json(std::string& out, sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return append_json_integer(out, sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return append_json_real(out, sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
      // The text is fetched before its size: fetching may convert the value to UTF-8, and the byte
      // count must be that of the converted form.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      return append_json_string(out, std::string_view(text, size));
    }
    case SQLITE_BLOB: {
      // An empty blob may come back as a null pointer, but its size is 0, so the loop does not run
      // and the result is "[]". The bytes 01 FF become [1,255].
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      out += '[';
      for (int i = 0; i < size; ++i) {
        if (i > 0) out += ',';
        append_json_integer(out, bytes[i]);
      }
      out += ']';
      return;
    }
    default:
      out += "null";
  }
}

}  // namespace kest
