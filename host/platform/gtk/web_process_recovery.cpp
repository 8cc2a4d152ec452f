// Reloads the entry page on web-process-terminated, at most once per short spell with the document.
#include "platform/gtk/web_process_recovery.h"

#include <string>

#include "bridge/origin.h"

namespace kest::gtk {

namespace {

// A document that kills the web process as soon as it is drawn would otherwise be reopened,
// and kill it again, for as long as the app runs.
constexpr gint64 kQuickSecondDeathUs = 30 * G_USEC_PER_SEC;

struct RecoveryState {
  gint64 last_restart_us = 0;
};

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  // Only a process that ended on its own; one ended by the host's own call is meant to stay down.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* state = static_cast<RecoveryState*>(data);
  const gint64 now = g_get_monotonic_time();
  const bool again = state->last_restart_us != 0 && now - state->last_restart_us < kQuickSecondDeathUs;
  state->last_restart_us = now;
  g_message("kest: the web process %s; the view is restarted",
            reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "stopped");
  const std::string uri =
      std::string(kAppEntryUri) + (again ? kViewRestartedEmptyMarker : kViewRestartedMarker);
  webkit_web_view_load_uri(view, uri.c_str());
}

}  // namespace

void restart_view_when_its_process_dies(WebKitWebView* view) {
  auto* state = new RecoveryState{};
  g_object_set_data_full(G_OBJECT(view), "kest-recovery", state,
                         [](gpointer p) { delete static_cast<RecoveryState*>(p); });
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), state);
}

}  // namespace kest::gtk
