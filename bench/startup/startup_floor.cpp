// The floor Kest's start-up is measured against: one GtkApplication window
// holding one web view that loads a one-line page from a custom scheme, as Kest
// loads its entry page, with the same drawing choices (window and web view) on
// software OpenGL. It accepts "--automation" so that WebKitWebDriver starts and
// times it exactly as it starts and times kest.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstring>

#include "app/software_rendering.h"

namespace {

constexpr char kPage[] = "<!doctype html><div id=root><p>floor</p></div>";

struct Floor {
  bool automation = false;
  WebKitWebView* view = nullptr;
};

void serve_page(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer floor) {
  return static_cast<Floor*>(floor)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer floor) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), floor);
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* floor = static_cast<Floor*>(data);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_automation_allowed(context, floor->automation);
  webkit_web_context_register_uri_scheme(context, "floor", serve_page, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        "floor");
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), floor);

  WebKitSettings* settings = webkit_settings_new();
  if (kest::opengl_is_software(g_getenv("LIBGL_ALWAYS_SOFTWARE"), "/dev/dri")) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  floor->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                             settings, "is-controlled-by-automation", floor->automation,
                                             nullptr));
  g_object_unref(settings);
  g_object_unref(context);
  webkit_web_view_load_uri(floor->view, "floor://app/index.html");

  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(floor->view));
  g_signal_connect_swapped(floor->view, "close", G_CALLBACK(gtk_window_destroy), window);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  Floor floor;
  for (int i = 1; i < argc; ++i) floor.automation |= std::strcmp(argv[i], "--automation") == 0;
  kest::choose_window_renderer();
  GtkApplication* app = gtk_application_new("com.kest.startupfloor", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &floor);
  char* no_args[] = {argv[0], nullptr};
  const int status = g_application_run(G_APPLICATION(app), 1, no_args);
  g_object_unref(app);
  return status;
}
