// The app's own origin, and the rule that only it may reach the host.
#pragma once

#include <optional>
#include <string_view>

namespace kest {

inline constexpr std::string_view kAppScheme = "kest";
inline constexpr std::string_view kAppOrigin = "kest://app";
inline constexpr std::string_view kAppEntryUri = "kest://app/index.html";

// True when `uri` is a document of the app's origin ("kest://app/...").
bool is_app_uri(std::string_view uri);

// A request to a built-in file is allowed without an Origin header (navigation,
// same-origin GET) or with exactly the app's origin; any other origin is refused.
bool is_allowed_request_origin(std::optional<std::string_view> origin);

// The path part of an app URI, without query or fragment ("/index.html"); empty when not an app URI.
std::string_view app_path(std::string_view uri);

}  // namespace kest
