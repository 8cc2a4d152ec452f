// Brings the interface back when the web process that draws it dies.
#pragma once

#include <webkit/webkit.h>

namespace kest::gtk {

// The fragment the entry page is reloaded with after its web process died; the page reopens the
// document that was open and says the view was restarted. A second death soon after the first
// reloads with kViewRestartedEmptyMarker instead, so that a document which kills its web process
// does not do so forever.
inline constexpr const char* kViewRestartedMarker = "#view-restarted";
inline constexpr const char* kViewRestartedEmptyMarker = "#view-restarted-empty";

// Without this, a crashed, killed or out-of-memory web process leaves the window showing its
// last frame and answering nothing.
void restart_view_when_its_process_dies(WebKitWebView* view);

}  // namespace kest::gtk
