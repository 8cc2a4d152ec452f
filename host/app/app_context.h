// Everything the host needs to run, built once during start-up.
#pragma once

#include "assets/asset_table.h"
#include "config/app_config.h"

namespace kest {

struct AppContext {
  const AppConfig* config;
  AssetTable assets;
};

// Builds the context: the configuration record, the built-in files and the
// window icon (the page permissions are a constant table). Throws on a damaged build.
AppContext build_app_context();

}  // namespace kest
