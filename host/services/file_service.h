// The file service of the page.
#pragma once

#include <memory>

#include "bridge/host_environment.h"
#include "bridge/service.h"

namespace kest {

std::unique_ptr<Service> make_file_service(HostEnvironment& env);

}  // namespace kest
