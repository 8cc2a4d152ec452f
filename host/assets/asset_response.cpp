// Built-in files by path; 403 for other origins, 404 for unknown paths.
#include "assets/asset_response.h"

#include "bridge/origin.h"

namespace kest {

AssetResponse respond_to_asset_request(const AssetTable& assets, std::string_view uri,
                                       std::optional<std::string_view> origin) {
  // A page of another origin can make a POST reach this handler; only the
  // response would be blocked, so refuse before doing anything.
  if (!is_allowed_request_origin(origin)) {
    return {403, "Forbidden", "text/plain; charset=utf-8", "forbidden origin"};
  }
  std::string_view path = app_path(uri);
  if (path == "/") path = "/index.html";
  const Asset* asset = path.empty() ? nullptr : assets.find(path);
  if (!asset) return {404, "Not Found", "text/plain; charset=utf-8", "not found"};
  auto body = decompress(*asset);
  if (!body) return {500, "Internal Server Error", "text/plain; charset=utf-8", body.error()};
  return {200, "OK", mime_type_for(path), std::move(body.value())};
}

}  // namespace kest
