// The session asks for a web view; Kest has exactly one to give.
#include "platform/gtk/automation.h"

#include <cstdio>
#include <string>

namespace kest::gtk {

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

// Runs for each session that starts: it describes the application to the session, then connects
// the handler that answers its request for a view with the one passed along here.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  const auto& config = *static_cast<const AppConfig*>(
      g_object_get_data(G_OBJECT(view), "kest-config"));
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(config.product_name).c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Parts that do not parse keep their zero: "1.4" gives 1, 4, 0.
  std::sscanf(std::string(config.version).c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

}  // namespace

void serve_automation(WebKitWebView* view, const AppConfig& config) {
  // Only the pointer is stored, so `config` must live as long as the view can start sessions. It
  // is set before the signal is connected because on_automation_started reads it unchecked.
  g_object_set_data(G_OBJECT(view), "kest-config", const_cast<AppConfig*>(&config));
  g_signal_connect(webkit_web_view_get_context(view), "automation-started",
                   G_CALLBACK(on_automation_started), view);
}

}  // namespace kest::gtk
