// The application's identity for the page (name, version, identifier).
#pragma once

#include <memory>

#include "bridge/service.h"
#include "config/app_config.h"

namespace kest {

std::unique_ptr<Service> make_app_info_service(const AppConfig& config);

}  // namespace kest
