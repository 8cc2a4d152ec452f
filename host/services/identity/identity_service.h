// The identity service of the page: file fingerprints, and whether files still exist.
#pragma once

#include <memory>

#include "bridge/host_environment.h"
#include "bridge/service.h"

namespace kest {

std::unique_ptr<Service> make_identity_service(HostEnvironment& env);

}  // namespace kest
