// Overlay title bar: an empty title-bar widget, the web view as the overlay's
// child and GtkWindowControls over the corner, small enough to fit beside the
// toolbar's title inside the 80 px it keeps free.
#include "platform/gtk/main_window.h"

#include <string>

#include "platform/gtk/gobject_ptr.h"

namespace kest::gtk {

namespace {

constexpr const char* kWindowCss = R"css(
/* Without a compositor GTK frames client-side windows with a solid 5 px border;
   the page is meant to fill the window edge to edge, so the frame goes. */
window.kest-main.solid-csd {
  padding: 0;
  border-width: 0;
  box-shadow: none;
}
windowcontrols.kest-controls {
  margin: 17px 0 0 8px; /* centred on the toolbar's title line */
  padding: 0;
  border-spacing: 4px;
}
/* The page under the buttons is light or dark by the page's own theme, which
   GTK does not know: a mid grey reads on both papers. */
windowcontrols.kest-controls button {
  min-width: 12px;
  min-height: 12px;
  padding: 2px;
  margin: 0;
  border-radius: 999px;
  color: #8a8378;
  background: rgba(138, 131, 120, 0.18);
}
windowcontrols.kest-controls button:hover {
  color: #5c564d;
  background: rgba(138, 131, 120, 0.35);
}
windowcontrols.kest-controls button image {
  -gtk-icon-size: 10px;
}
)css";

void install_css(GtkWidget* widget) {
  GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), kWindowCss, -1);
  gtk_style_context_add_provider_for_display(gtk_widget_get_display(widget),
                                             GTK_STYLE_PROVIDER(provider.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

GtkWindow* create_main_window(GtkApplication* app, const AppConfig& config, WebKitWebView* view) {
  const auto& settings = config.window;
  GtkWidget* window = gtk_application_window_new(app);
  gtk_widget_set_name(window, std::string(settings.label).c_str());
  gtk_widget_add_css_class(window, "kest-main");
  gtk_window_set_title(GTK_WINDOW(window), std::string(settings.title).c_str());
  gtk_window_set_icon_name(GTK_WINDOW(window), std::string(config.identifier).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), settings.width, settings.height);
  gtk_window_set_resizable(GTK_WINDOW(window), settings.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), TRUE);

  // An empty title bar: the page reaches the top edge and no title text shows.
  GtkWidget* title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_visible(title_bar, FALSE);
  gtk_window_set_titlebar(GTK_WINDOW(window), title_bar);

  GtkWidget* overlay = gtk_overlay_new();
  // GTK 4 sizes windows by their content: the minimum inner size is the content's request.
  gtk_widget_set_size_request(overlay, settings.min_width, settings.min_height);
  gtk_widget_set_hexpand(GTK_WIDGET(view), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(view), TRUE);
  gtk_overlay_set_child(GTK_OVERLAY(overlay), GTK_WIDGET(view));

  GtkWidget* controls = gtk_window_controls_new(GTK_PACK_START);
  gtk_window_controls_set_decoration_layout(GTK_WINDOW_CONTROLS(controls),
                                            "close,minimize,maximize:");
  gtk_widget_add_css_class(controls, "kest-controls");
  gtk_widget_set_halign(controls, GTK_ALIGN_START);
  gtk_widget_set_valign(controls, GTK_ALIGN_START);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), controls);

  gtk_window_set_child(GTK_WINDOW(window), overlay);
  // The view asks to close when an automation session ends; the window goes with it.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_window_destroy), window);
  install_css(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return GTK_WINDOW(window);
}

}  // namespace kest::gtk
