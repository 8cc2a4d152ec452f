// Where a connection string "sqlite:NAME" puts its database file.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace kest {

// The file NAME inside `config_dir`. Another scheme fails with
// "invalid connection url: {url}"; a NAME that is not a plain file name of its
// own (empty, "/", "..", a NUL, or one of SQLite's companion files) is refused.
Result<std::filesystem::path> database_file(std::string_view url,
                                            const std::filesystem::path& config_dir);

}  // namespace kest
