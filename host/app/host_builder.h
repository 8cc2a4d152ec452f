// The host's plug-in list and set-up step, assembled by the process entry.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/host_environment.h"
#include "bridge/service.h"

namespace kest {

class HostBuilder {
 public:
  using ServiceFactory = std::function<std::unique_ptr<Service>(HostEnvironment&)>;

  HostBuilder& plugin(ServiceFactory factory) {
    plugins_.push_back(std::move(factory));
    return *this;
  }
  HostBuilder& setup(std::function<Result<void>()> step) {
    setup_ = std::move(step);
    return *this;
  }

  const std::vector<ServiceFactory>& plugins() const { return plugins_; }
  Result<void> run_setup() const { return setup_ ? setup_() : Result<void>{}; }

 private:
  std::vector<ServiceFactory> plugins_;  // registration order
  std::function<Result<void>()> setup_;
};

}  // namespace kest
