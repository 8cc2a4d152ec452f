// What the host hands to each service when it creates it.
#pragma once

#include <filesystem>

#include "bridge/bulk_channel.h"
#include "services/dialog_provider.h"
#include "services/granted_paths.h"

namespace kest {

struct HostEnvironment {
  GrantedPaths* granted;
  DialogProvider* dialogs;
  BulkChannel* bulk;
  std::filesystem::path config_dir;  // $XDG_CONFIG_HOME/com.kest.app
};

}  // namespace kest
