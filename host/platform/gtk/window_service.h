// The page's window calls: start a window move from the toolbar, toggle maximize.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "bridge/service.h"

namespace kest::gtk {

// `window` holds the web view; the service remembers the last pointer press on it,
// because a window move must start from the press that began the drag.
std::unique_ptr<Service> make_window_service(GtkWindow* window, GtkWidget* view);

}  // namespace kest::gtk
