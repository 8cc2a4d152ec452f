// Window moves need the device, button, position and time of the press.
#include "platform/gtk/window_service.h"

namespace kest::gtk {

namespace {

// Carries out the page's requests to move, maximize or fullscreen its window. A gesture on the web
// view stores each press in press_, and a later startDragging call passes that record to GDK,
// since a call from the page carries no pointer event. The other operations read the window's
// current state and change it. Each call replies once, with null on success or an error text.
struct LastPress {
  GdkDevice* device = nullptr;
  guint button = 0;
  double x = 0;
  double y = 0;
  guint32 time = 0;
};

class WindowService final : public Service {
 public:
  WindowService(GtkWindow* window, GtkWidget* view) : window_(window) {
    GtkGesture* click = gtk_gesture_click_new();
    // Button 0 means any button; the gesture would otherwise report the primary one only.
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
    // Capture phase and never claimed: the page still gets every press.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
    // The gesture keeps a bare pointer to this object, which must therefore outlive the view's
    // press events.
    g_signal_connect(click, "pressed", G_CALLBACK(on_pressed), this);
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(click));
    view_ = view;
  }

  std::string_view name() const override { return "window"; }

  void call(std::string_view op, const Json&, Reply reply) override {
    if (op == "startDragging") return reply(start_move());
    if (op == "toggleMaximize") {
      if (gtk_window_is_maximized(window_)) {
        gtk_window_unmaximize(window_);
      } else {
        gtk_window_maximize(window_);
      }
      return reply(Json(nullptr));
    }
    // F11 and Escape; the window's own maximise is untouched by either.
    if (op == "toggleFullscreen") {
      if (gtk_window_is_fullscreen(window_)) {
        gtk_window_unfullscreen(window_);
      } else {
        gtk_window_fullscreen(window_);
      }
      return reply(Json(nullptr));
    }
    // Succeeds without any change when the window is not fullscreen, unlike the toggle, which
    // would enter it.
    if (op == "leaveFullscreen") {
      if (gtk_window_is_fullscreen(window_)) gtk_window_unfullscreen(window_);
      return reply(Json(nullptr));
    }
    reply(fail("unknown operation: window." + std::string(op)));
  }

 private:
  static void on_pressed(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
    auto* self = static_cast<WindowService*>(data);
    GtkEventController* controller = GTK_EVENT_CONTROLLER(gesture);
    self->press_.device = gtk_event_controller_get_current_event_device(controller);
    self->press_.button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    self->press_.time = gtk_event_controller_get_current_event_time(controller);
    graphene_point_t in_view = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
    graphene_point_t in_window;
    // Turns view coordinates into window coordinates; if the two widgets cannot be related, the
    // view's own are kept.
    if (!gtk_widget_compute_point(self->view_, GTK_WIDGET(self->window_), &in_view, &in_window)) {
      in_window = in_view;
    }
    double dx = 0, dy = 0;
    // GDK expects surface coordinates, which differ from the window's by this offset. A press at
    // (10, 5) in a view placed at (0, 40), with an offset of (12, 12), is stored as (22, 57).
    gtk_native_get_surface_transform(GTK_NATIVE(self->window_), &dx, &dy);
    self->press_.x = in_window.x + dx;
    self->press_.y = in_window.y + dy;
  }

  Result<Json> start_move() {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
    // There is no surface before the window is realized, and no device before the first press.
    if (!surface || !GDK_IS_TOPLEVEL(surface) || !press_.device) {
      return fail("no pointer press to move the window from");
    }
    gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), press_.device, static_cast<int>(press_.button),
                            press_.x, press_.y, press_.time);
    return Json(nullptr);
  }

  GtkWindow* window_;
  GtkWidget* view_ = nullptr;
  LastPress press_;
};

}  // namespace

std::unique_ptr<Service> make_window_service(GtkWindow* window, GtkWidget* view) {
  return std::make_unique<WindowService>(window, view);
}

}  // namespace kest::gtk
