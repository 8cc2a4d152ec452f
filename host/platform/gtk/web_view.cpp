// Navigation stays on the app's origin; clicked links go to the system; nothing else opens.
#include "platform/gtk/web_view.h"

#include <string>
#include <string_view>

#include "bridge/external_link.h"
#include "bridge/origin.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/scheme_handler.h"
#include "platform/gtk/script_bridge.h"
#include "platform/gtk/web_process_recovery.h"

namespace kest::gtk {

namespace {

// Builds the app's web view and decides where its navigations may go. create_web_view joins
// session, context, content manager and settings into the view, then connects the bridge and the
// signal handlers before the first load. on_decide_policy keeps app addresses inside; other
// navigations and requests for new windows go through hand_to_system, which calls the
// open_external callback or logs a refusal. The callback sits in a record attached to the view and
// deleted with it, so handlers can rely on it while the view exists.
struct ViewData {
  std::function<void(const std::string&)> open_external;
};

// The string belongs to the action's request; hand_to_system copies it before working on it.
const char* navigation_uri(WebKitNavigationAction* action) {
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// The URI itself is the user's business (it may name their files): the log names the scheme.
void hand_to_system(WebKitNavigationAction* action, const ViewData& view) {
  const char* uri = navigation_uri(action);
  const std::string target = uri ? uri : "";
  // Both the address and the user gesture decide. A missing address is passed on as an empty
  // string.
  if (may_open_externally(target, webkit_navigation_action_is_user_gesture(action))) {
    view.open_external(target);
    return;
  }
  const auto colon = target.find(':');
  g_message("kest: a navigation to a %s: address without a click was not opened",
            colon == std::string::npos ? "scheme-less" : target.substr(0, colon).c_str());
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  // This return must come before the cast below, which fits only the navigation and new-window
  // decisions.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // default handling
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = navigation_uri(action);
  // The type test matters as much as the address: an app address meant for a new window fails it
  // and is ignored below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && is_app_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  hand_to_system(action, *static_cast<ViewData*>(data));
  // Ignoring the decision cancels the load in this view, whether or not the system was given the
  // address. TRUE then tells WebKit that the decision is made.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  hand_to_system(action, *static_cast<ViewData*>(data));
  return nullptr;  // Kest has one window; new windows are refused
}

// Refuses each request without looking at its kind; TRUE keeps the default handler from running as
// well.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

void apply_settings(WebKitSettings* settings, bool automation, bool draw_on_cpu) {
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_html5_local_storage(settings, TRUE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // The page's console (its "[kest]" lines) on standard output, for test runs only.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation);
  // When false, the policy is left at WebKit's own default rather than forced on.
  if (draw_on_cpu) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

}  // namespace

WebKitWebView* create_web_view(const WebViewOptions& options) {
  GObjectPtr<WebKitNetworkSession> session(webkit_network_session_new(
      options.data_dir.c_str(), options.cache_dir.c_str()));

  GObjectPtr<WebKitWebContext> context(webkit_web_context_new());
  if (!options.extension_dir.empty()) {
    webkit_web_context_set_web_process_extensions_directory(context.get(),
                                                            options.extension_dir.c_str());
  }
  webkit_web_context_set_automation_allowed(context.get(), options.automation);
  // Outside automation the handler gets a null grant list, which switches its file route off.
  register_app_scheme(context.get(), options.context->assets,
                      options.automation ? options.granted : nullptr);

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  apply_settings(settings.get(), options.automation, options.draw_on_cpu);

  // Context, session, content manager and the automation flag can be set only at construction. The
  // view takes its own references, so the smart pointers may drop theirs on return.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "network-session", session.get(),
      "user-content-manager", content.get(), "settings", settings.get(),
      "is-controlled-by-automation", options.automation, nullptr));

  // Installed before the load below, so the handler is registered by the time the entry page's
  // scripts run.
  install_script_bridge(content.get(), view, *options.dispatcher);

  auto* data = new ViewData{options.open_external};
  g_object_set_data_full(G_OBJECT(view), "kest-view-data", data,
                         [](gpointer p) { delete static_cast<ViewData*>(p); });
  // Connected before the first load, so the entry page itself passes through on_decide_policy and
  // is accepted there as an app address.
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), data);
  g_signal_connect(view, "create", G_CALLBACK(on_create), data);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  restart_view_when_its_process_dies(view);

  webkit_web_view_load_uri(view, std::string(kAppEntryUri).c_str());
  return view;
}

}  // namespace kest::gtk
