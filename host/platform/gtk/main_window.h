// The window "main": the page fills it, the window buttons lie over its top-left corner.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "config/app_config.h"

namespace kest::gtk {

GtkWindow* create_main_window(GtkApplication* app, const AppConfig& config, WebKitWebView* view);

}  // namespace kest::gtk
