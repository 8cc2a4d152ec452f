// Control calls from the page: a script message handler with reply named "kest".
#pragma once

#include <webkit/webkit.h>

#include "bridge/dispatcher.h"

namespace kest::gtk {

inline constexpr const char* kBridgeHandlerName = "kest";

// Answers `window.webkit.messageHandlers.kest.postMessage({service, op, args})`
// from pages of the app's origin shown in `view`; `dispatcher` must outlive it.
void install_script_bridge(WebKitUserContentManager* manager, WebKitWebView* view,
                           Dispatcher& dispatcher);

}  // namespace kest::gtk
