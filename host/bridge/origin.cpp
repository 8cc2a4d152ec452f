// Origin comparison is exact: scheme and host lower-case as WebKit sends them.
#include "bridge/origin.h"

namespace kest {

bool is_app_uri(std::string_view uri) {
  return uri.size() > kAppOrigin.size() && uri.starts_with(kAppOrigin) &&
         uri[kAppOrigin.size()] == '/';
}

bool is_allowed_request_origin(std::optional<std::string_view> origin) {
  return !origin || *origin == kAppOrigin;
}

std::string_view app_path(std::string_view uri) {
  if (!is_app_uri(uri)) return {};
  auto path = uri.substr(kAppOrigin.size());
  auto end = path.find_first_of("?#");
  return end == std::string_view::npos ? path : path.substr(0, end);
}

}  // namespace kest
