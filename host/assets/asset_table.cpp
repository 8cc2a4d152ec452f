// Lookup, decompression and content types of the built-in files.
#include "assets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <utility>

#include "assets/embedded_assets.h"

namespace kest {

// Scripts only from the app itself; WebAssembly may compile (the PDF engine's
// image decoders); workers from the app or from blobs the app made; no frames,
// no plugins, no forms, nothing from the network.
const std::string_view kContentSecurityPolicy =
    "default-src 'none'; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "worker-src 'self' blob:; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' blob: data:; "
    "font-src 'self' data:; "
    "connect-src 'self' blob: data:; "
    "media-src 'none'; object-src 'none'; frame-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// Sorting here sets up the order that the binary search in find depends on, whatever order the
// caller passed. Paths should be unique: std::sort does not keep the order of equal entries, and
// find returns just one of them.
AssetTable::AssetTable(std::vector<Asset> assets) : assets_(std::move(assets)) {
  std::sort(assets_.begin(), assets_.end(),
            [](const Asset& a, const Asset& b) { return a.path < b.path; });
}

AssetTable AssetTable::builtin() { return AssetTable(embedded_assets()); }

// Matches the exact path, case included. lower_bound gives the first entry not less than path,
// which may be a different file, so equality is checked before returning. The pointer refers into
// assets_ and must not outlive that storage.
const Asset* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(assets_.begin(), assets_.end(), path,
                             [](const Asset& a, std::string_view p) { return a.path < p; });
  if (it == assets_.end() || it->path != path) return nullptr;
  return &*it;
}

Result<std::string> decompress(const Asset& asset) {
  std::string out(asset.raw_size, '\0');
  std::size_t out_size = out.size();
  // out_size goes in as the buffer's capacity and comes back as the number of bytes written. Data
  // that would expand past raw_size makes the decoder fail, and data that ends short is caught by
  // the size comparison, so both are reported as damage.
  auto status = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(),
                                        &out_size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.raw_size) {
    return fail("built-in file is damaged: " + std::string(asset.path));
  }
  return out;
}

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".bcmap", "application/octet-stream"},
      {".pfb", "application/octet-stream"},
  }};
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: in "/v1.2/readme" the dot is at 3 and the
  // slash at 5, so the file has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  auto ext = path.substr(dot);
  for (const auto& [e, type] : kTypes) {
    // Only the path's side is lowered, so ".PNG" matches ".png" but the entries in kTypes must
    // stay in lower case. Equal sizes are checked first because std::equal reads as many
    // characters from e as ext has.
    if (ext.size() == e.size() && std::equal(ext.begin(), ext.end(), e.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace kest
