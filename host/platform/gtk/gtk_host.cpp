// The GTK backend: one application, one window, one web view, the services behind it.
#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "app/software_rendering.h"
#include "bridge/dispatcher.h"
#include "platform/gtk/automation.h"
#include "platform/gtk/extension_bulk_channel.h"
#include "platform/gtk/file_drops.h"
#include "platform/gtk/native_dialogs.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/web_view.h"
#include "platform/gtk/window_service.h"
#include "platform/host_runner.h"
#include "services/app_dirs.h"
#include "services/app_info_service.h"
#include "services/launch/handed_over_files.h"
#include "services/recent/recent_service.h"
#include "services/scripted_dialogs.h"

namespace kest {

namespace {

namespace fs = std::filesystem;

struct HostState {
  const HostBuilder* builder;
  const AppContext* context;
  LaunchOptions options;
  AppDirs dirs;
  fs::path extension_dir;
  std::unique_ptr<GrantedPaths> granted;
  std::unique_ptr<HandedOverFiles> handed_over;
  std::unique_ptr<RecentFiles> recent;
  gtk::NativeDialogs native_dialogs;
  ScriptedDialogs scripted_dialogs;
  gtk::ExtensionBulkChannel bulk;
  HostEnvironment env;  // lives as long as the services that were given it
  Dispatcher dispatcher;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  Json opened_links = Json::array();  // under automation, instead of opening them
};

void open_external(HostState* state, const std::string& uri) {
  if (state->options.automation) {
    // A test run must not start the user's browser; the test reads the links back.
    state->opened_links.push_back(uri);
    return;
  }
  // The system's default handler takes the link, never the web view.
  gtk_show_uri(state->window, uri.c_str(), GDK_CURRENT_TIME);
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* state = static_cast<HostState*>(data);
  if (state->window) return gtk_window_present(state->window);
  const AppConfig& config = *state->context->config;

  WebKitWebView* view = gtk::create_web_view({
      .context = state->context,
      .dispatcher = &state->dispatcher,
      .data_dir = state->dirs.data,
      .cache_dir = state->dirs.cache,
      .extension_dir = state->extension_dir,
      .automation = state->options.automation,
      .draw_on_cpu = opengl_is_software(g_getenv("LIBGL_ALWAYS_SOFTWARE"), "/dev/dri"),
      .granted = state->granted.get(),
      .open_external = [state](const std::string& uri) { open_external(state, uri); },
  });
  state->view = view;
  state->bulk.attach(view);
  state->window = gtk::create_main_window(app, config, view);
  gtk::intercept_file_drops(gtk_window_get_child(state->window), view, *state->granted);
  state->native_dialogs.set_parent(state->window);

  DialogProvider* dialogs = state->options.automation
                                ? static_cast<DialogProvider*>(&state->scripted_dialogs)
                                : &state->native_dialogs;
  state->env = HostEnvironment{state->granted.get(), dialogs, &state->bulk, state->dirs.config};
  for (const auto& factory : state->builder->plugins()) {
    state->dispatcher.add(factory(state->env));
  }
  state->dispatcher.add(gtk::make_window_service(state->window, GTK_WIDGET(view)));
  state->dispatcher.add(make_app_info_service(config));
  state->dispatcher.add(make_launch_service(*state->handed_over));
  state->dispatcher.add(make_recent_service(*state->recent, *state->granted));
  if (state->options.automation) {
    state->dispatcher.add(make_automation_service(
        state->scripted_dialogs,
        {.drop_files = [state, view](const std::vector<std::string>& paths) {
           gtk::deliver_dropped_paths(view, *state->granted, paths);
         },
         .opened_links = [state] { return state->opened_links; },
         .native_dialogs = &state->native_dialogs,
         .native_dialog = [state] { return state->native_dialogs.describe_showing(); },
         .set_system_dark =
             [](bool dark) {
               g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
             }}));
    gtk::serve_automation(view, config);
  }
}

// A file from the command line, a file manager or a second launch: it replaces
// the open document as Open would, and the window comes to the front.
void on_open(GtkApplication* app, GFile** files, int count, const char*, gpointer data) {
  auto* state = static_cast<HostState*>(data);
  on_activate(app, data);
  if (count < 1) return;
  gtk::GCharPtr path(g_file_get_path(files[0]));
  if (!path) {
    // Only a local file can be granted and read; a file manager hands over local paths.
    gtk::GCharPtr uri(g_file_get_uri(files[0]));
    g_printerr("kest: only local files can be opened, not %s\n", uri.get());
    return;
  }
  state->handed_over->hand_over(path.get());
}

void announce_handed_over_files(HostState* state) {
  if (!state->view) return;  // the page asks for them itself once it has loaded
  webkit_web_view_evaluate_javascript(
      state->view, "window.dispatchEvent(new Event('kest-files-handed-over'));", -1, nullptr,
      nullptr, nullptr, nullptr, nullptr);
}

// One running Kest per user session: a second launch hands its file to the
// first over D-Bus and ends. Without a session bus GApplication runs each
// launch on its own; automation runs always do.
GApplicationFlags application_flags(const LaunchOptions& options) {
  return static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN |
                                        (options.automation ? G_APPLICATION_NON_UNIQUE : 0));
}

}  // namespace

Result<void> run_host(const HostBuilder& builder, const AppContext& context,
                      const LaunchOptions& options) {
  choose_window_renderer();
  if (!gtk_init_check()) return fail("cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY works)");

  auto extension_dir = gtk::find_extension_dir();
  if (!extension_dir) {
    return fail(std::string("the web-process extension ") + gtk::kBulkExtensionFile +
                " is missing: it belongs in web-extension/ beside the kest binary or in the "
                "installed library folder");
  }

  HostState state;
  state.extension_dir = *extension_dir;
  state.builder = &builder;
  state.context = &context;
  state.options = options;
  state.dirs = app_dirs(context.config->identifier);
  std::error_code ec;
  fs::create_directories(state.dirs.data, ec);
  if (ec) return fail("cannot create " + state.dirs.data.string() + ": " + ec.message());
  state.granted = std::make_unique<GrantedPaths>(state.dirs.config);
  state.handed_over = std::make_unique<HandedOverFiles>(
      *state.granted, [&state] { announce_handed_over_files(&state); });
  // The same database file as the page's marks ("sqlite:kest.db").
  state.recent = std::make_unique<RecentFiles>(state.dirs.config / "kest.db", g_get_home_dir());

  // The window's class on X11 is the program's name: the launcher's StartupWMClass
  // and the docks that group windows by it expect the application id.
  g_set_prgname(std::string(context.config->identifier).c_str());
  gtk::GObjectPtr<GtkApplication> app(gtk_application_new(
      std::string(context.config->identifier).c_str(), application_flags(options)));
  g_signal_connect(app.get(), "activate", G_CALLBACK(on_activate), &state);
  g_signal_connect(app.get(), "open", G_CALLBACK(on_open), &state);
  // GApplication resolves the file against this process's folder and, when
  // another Kest is running, sends it there; "--" keeps a name starting with "-" a file.
  std::vector<char*> args{const_cast<char*>("kest")};
  if (!options.files.empty()) {
    args.push_back(const_cast<char*>("--"));
    args.push_back(const_cast<char*>(options.files.front().c_str()));
  }
  args.push_back(nullptr);
  int status = g_application_run(G_APPLICATION(app.get()), static_cast<int>(args.size() - 1),
                                 args.data());
  if (status != 0) return fail("the event loop ended with status " + std::to_string(status));
  return {};
}

}  // namespace kest
