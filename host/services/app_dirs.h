// The per-user folders of the application, by the XDG base-directory rules.
#pragma once

#include <filesystem>
#include <string_view>

namespace kest {

struct AppDirs {
  std::filesystem::path config;  // $XDG_CONFIG_HOME/<id>, default ~/.config/<id>: the database
  std::filesystem::path data;    // $XDG_DATA_HOME/<id>, default ~/.local/share/<id>: web storage
  std::filesystem::path cache;   // $XDG_CACHE_HOME/<id>, default ~/.cache/<id>
};

// Relative values of the XDG variables are ignored, as the rules require.
AppDirs app_dirs(std::string_view identifier);

}  // namespace kest
