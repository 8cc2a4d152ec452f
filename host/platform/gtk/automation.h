// WebDriver automation, allowed only when the host was started with its flag.
#pragma once

#include <webkit/webkit.h>

#include "config/app_config.h"

namespace kest::gtk {

// Hands `view` to every automation session that WebKitWebDriver starts.
void serve_automation(WebKitWebView* view, const AppConfig& config);

}  // namespace kest::gtk
