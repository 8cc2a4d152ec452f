// Files dropped on the window: granted like a dialog's answer, then announced to the page.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "services/granted_paths.h"

namespace kest::gtk {

// Takes file drops over `target` (the window's content) before the web view
// would navigate to them; `granted` must outlive the widget.
void intercept_file_drops(GtkWidget* target, WebKitWebView* view, GrantedPaths& granted);

// Grants `paths` and dispatches the page's "kest-file-drop" event with them.
void deliver_dropped_paths(WebKitWebView* view, GrantedPaths& granted,
                           const std::vector<std::string>& paths);

}  // namespace kest::gtk
