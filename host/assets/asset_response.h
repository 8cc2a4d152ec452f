// What the host answers to one request for a built-in file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_table.h"

namespace kest {

struct AssetResponse {
  int status;
  std::string_view reason;
  std::string_view mime;
  std::string body;
};

AssetResponse respond_to_asset_request(const AssetTable& assets, std::string_view uri,
                                       std::optional<std::string_view> origin);

}  // namespace kest
