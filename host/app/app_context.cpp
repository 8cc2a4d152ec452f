// Checks what the build put into the binary before the host relies on it.
#include "app/app_context.h"

#include <stdexcept>
#include <string>

namespace kest {

AppContext build_app_context() {
  const AppConfig& config = builtin_config();
  const auto& icon = config.window_icon;
  if (icon.rgba.size() != static_cast<std::size_t>(icon.width * icon.height * 4)) {
    throw std::runtime_error("built-in window icon has " + std::to_string(icon.rgba.size()) +
                             " bytes");
  }
  AssetTable assets = AssetTable::builtin();
  if (!assets.find("/" + std::string(config.entry_page))) {
    throw std::runtime_error("built-in files lack the entry page");
  }
  return AppContext{&config, std::move(assets)};
}

}  // namespace kest
