// The authorizer sees each statement as it is prepared, nested ones included: VACUUM INTO attaches
// its target through an inner ATTACH, which is how it is caught.
#include "services/sql_confinement.h"

namespace kest {

namespace {

// PRAGMA table_info reads the columns of a table: the store uses it to add columns that older
// databases lack. The settings the host makes at opening may be read but not changed. Every other
// pragma can change how the file is written or reach outside it.
bool pragma_allowed(const char* name, const char* value) {
  if (name == nullptr) return false;
  if (sqlite3_stricmp(name, "table_info") == 0) return true;
  if (value != nullptr) return false;
  for (const char* setting :
       {"journal_mode", "foreign_keys", "synchronous", "busy_timeout", "page_count"}) {
    if (sqlite3_stricmp(name, setting) == 0) return true;
  }
  return false;
}

int authorize(void*, int action, const char* first, const char* second, const char*,
              const char*) {
  switch (action) {
    // VACUUM works through an attachment too (a named one for VACUUM INTO): with no attached
    // databases allowed it could not run anyway, and the page has no use for it.
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      return SQLITE_DENY;
    case SQLITE_PRAGMA:
      return pragma_allowed(first, second) ? SQLITE_OK : SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

}  // namespace

Result<void> confine_to_own_database(sqlite3* db) {
  int defensive = 0;
  if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK || !defensive) {
    return fail("cannot switch the database to defensive mode");
  }
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  if (sqlite3_set_authorizer(db, authorize, nullptr) != SQLITE_OK) {
    return fail("cannot install the SQL authorizer");
  }
  return {};
}

}  // namespace kest
