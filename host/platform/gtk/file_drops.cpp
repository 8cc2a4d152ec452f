// A capture-phase drop target on the content, so WebKit's own file drop (which
// would navigate the view to a file: URL) never sees the files.
#include "platform/gtk/file_drops.h"

#include "core/json.h"
#include "platform/gtk/gobject_ptr.h"
#include "services/page_path.h"

namespace kest::gtk {

namespace {

struct DropContext {
  WebKitWebView* view;
  GrantedPaths* granted;
};

gboolean on_drop(GtkDropTarget*, const GValue* value, double, double, gpointer data) {
  auto* context = static_cast<DropContext*>(data);
  if (!G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return FALSE;
  std::vector<std::string> paths;
  for (GSList* item = static_cast<GSList*>(g_value_get_boxed(value)); item; item = item->next) {
    GCharPtr path(g_file_get_path(G_FILE(item->data)));
    if (path) paths.emplace_back(path.get());  // files without a local path cannot be read
  }
  if (paths.empty()) return FALSE;
  deliver_dropped_paths(context->view, *context->granted, paths);
  return TRUE;
}

}  // namespace

void deliver_dropped_paths(WebKitWebView* view, GrantedPaths& granted,
                           const std::vector<std::string>& paths) {
  Json page_paths = Json::array();
  for (const auto& path : paths) {
    granted.grant(path);
    page_paths.push_back(to_page_path(path));
  }
  // JSON is a valid JavaScript expression: the paths cannot break out of it.
  const std::string script = "window.dispatchEvent(new CustomEvent('kest-file-drop', { detail: { paths: " +
                             page_paths.dump(-1, ' ', true) + " } }));";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

void intercept_file_drops(GtkWidget* target, WebKitWebView* view, GrantedPaths& granted) {
  GtkDropTarget* drop = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drop), GTK_PHASE_CAPTURE);
  auto* context = new DropContext{view, &granted};
  g_signal_connect_data(drop, "drop", G_CALLBACK(on_drop), context,
                        [](gpointer p, GClosure*) { delete static_cast<DropContext*>(p); },
                        GConnectFlags{});
  gtk_widget_add_controller(target, GTK_EVENT_CONTROLLER(drop));
}

}  // namespace kest::gtk
