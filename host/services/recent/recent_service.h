// "recent.record", "recent.list", "recent.open", "recent.remove": the recent files for the welcome screen.
#pragma once

#include <memory>

#include "bridge/service.h"
#include "services/granted_paths.h"
#include "services/recent/recent_files.h"

namespace kest {

std::unique_ptr<Service> make_recent_service(RecentFiles& files, GrantedPaths& granted);

}  // namespace kest
