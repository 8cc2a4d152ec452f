// The built-in interface files: stored Brotli-compressed in the binary, keyed by path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace kest {

struct Asset {
  std::string_view path;  // "/index.html", "/assets/index-1a2b3c.js", ...
  std::size_t raw_size;
  std::span<const std::uint8_t> compressed;
};

class AssetTable {
 public:
  explicit AssetTable(std::vector<Asset> assets);

  // The table of the files built into this binary.
  static AssetTable builtin();

  const Asset* find(std::string_view path) const;
  const std::vector<Asset>& all() const { return assets_; }

 private:
  std::vector<Asset> assets_;  // sorted by path
};

Result<std::string> decompress(const Asset& asset);

// MIME type by file extension; unknown extensions are served as opaque bytes.
std::string_view mime_type_for(std::string_view path);

// The Content-Security-Policy sent with every built-in file.
extern const std::string_view kContentSecurityPolicy;

}  // namespace kest
