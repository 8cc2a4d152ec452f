// The platform backend's entry: creates the window and runs the event loop.
#pragma once

#include "app/app_context.h"
#include "app/host_builder.h"
#include "app/launch_options.h"

namespace kest {

// Returns when the application ends; an error when it cannot run at all.
Result<void> run_host(const HostBuilder& builder, const AppContext& context,
                      const LaunchOptions& options);

}  // namespace kest
