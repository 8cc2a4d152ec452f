// Process entry: register the services, build the context on its own thread,
// run the host on the main thread. Start-up failures exit with 101, a wrong
// command line with 2.
#include <iostream>

#include "app/launch_options.h"
#include "app/startup.h"
#include "config/app_config.h"
#include "platform/host_runner.h"
#include "services/dialog_service.h"
#include "services/file_service.h"
#include "services/identity/identity_service.h"
#include "services/image_service.h"
#include "services/pdf_service.h"
#include "services/sql_service.h"
#include "services/text_index_service.h"

// Settles the command line first, so a bad one or a request for help or version returns before any
// service is registered. Otherwise it fills a builder with service factories and hands it, with
// the step that runs the host, to start, whose result becomes the exit code.
int main(int argc, char** argv) {
  auto options = kest::parse_launch_options(argc, argv);
  if (!options) {
    std::cerr << "kest: " << options.error() << "\n";
    return 2;
  }
  if (options.value().help || options.value().version) {
    const auto& config = kest::builtin_config();
    // Help wins when both flags are set.
    std::cout << (options.value().help ? kest::usage_text(config) : kest::version_text(config));
    return 0;
  }
  std::cerr << kest::extra_files_warning(options.value());

  kest::HostBuilder builder;
  // Passes the factories themselves; none is called on these lines.
  builder.plugin(kest::make_dialog_service)
      .plugin(kest::make_file_service)
      .plugin(kest::make_sql_service)
      .plugin(kest::make_pdf_service)
      .plugin(kest::make_identity_service)
      .plugin(kest::make_text_index_service)
      .plugin(kest::make_image_service)
      .setup([] { return kest::Result<void>{}; });

  kest::StartupSteps steps;
  // Captures options by reference, which holds because main's frame outlives the call to start.
  steps.run_host = [&](const kest::HostBuilder& b, const kest::AppContext& context) {
    return kest::run_host(b, context, options.value());
  };
  return kest::start(builder, steps, std::cerr);
}
