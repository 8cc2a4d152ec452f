// The files generated into the binary by the embed tool at build time.
#pragma once

#include <vector>

#include "assets/asset_table.h"

namespace kest {

std::vector<Asset> embedded_assets();

}  // namespace kest
