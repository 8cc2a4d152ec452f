// Keeps the page's SQL inside its own database file.
#pragma once

#include <sqlite3.h>

#include "core/result.h"

namespace kest {

// The text the page receives for a statement the confinement refuses.
inline constexpr const char* kNotAuthorized = "not authorized";

// The page is untrusted input: without this, ATTACH or VACUUM INTO reach any file the user can
// write, and writable_schema corrupts the database. Switches on defensive mode, allows no attached
// databases and installs an authorizer that refuses ATTACH, DETACH, VACUUM (INTO a file or not)
// and every pragma but table_info and the reading of the host's own settings. Run the host's own settings before it: they use pragmas the page may not.
Result<void> confine_to_own_database(sqlite3* db);

}  // namespace kest
