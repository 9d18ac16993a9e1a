/*
 * Builds the top-level window around the web view and serves both sides of it: GTK signals reach
 * the object through static handlers that recover it from their user data, and page commands reach
 * it through lambdas that capture it. Pointer events pass through here before the view handles
 * them, so a press in the border band starts a resize and other single presses are kept in press_.
 * A later start_dragging command spends that press, which works only until the button is released.
 * Size changes travel the other way, from configure events to the page through the event hub.
 */
#include "host/main_window.h"

#include <optional>

#include "host/identity.h"

namespace zellivant::host {
namespace {

// Width of the invisible band along the border that resizes instead of reaching the page.
constexpr int kResizeBand = 5;

// Corners are tested before sides, because a corner point also satisfies both of its sides. In a
// 1280 by 800 view the left band is x below 5 and the right band starts at x = 1275: (2, 2) gives
// north-west, (2, 400) gives west, and (640, 400) gives nullopt, which leaves the pointer to the
// page.
std::optional<GdkWindowEdge> edge_at(double x, double y, int width, int height) {
  const bool left = x < kResizeBand;
  const bool right = x >= width - kResizeBand;
  const bool top = y < kResizeBand;
  const bool bottom = y >= height - kResizeBand;
  if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (top) return GDK_WINDOW_EDGE_NORTH;
  if (bottom) return GDK_WINDOW_EDGE_SOUTH;
  if (left) return GDK_WINDOW_EDGE_WEST;
  if (right) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
      return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST:
      return "ne-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST:
      return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST:
      return "se-resize";
    case GDK_WINDOW_EDGE_NORTH:
      return "n-resize";
    case GDK_WINDOW_EDGE_SOUTH:
      return "s-resize";
    case GDK_WINDOW_EDGE_WEST:
      return "w-resize";
    case GDK_WINDOW_EDGE_EAST:
      return "e-resize";
  }
  // Reached only by a value outside the enumeration, which edge_at never gives.
  return "default";
}

Outcome boolean(bool value) { return Outcome::success(value); }

// A monitor as the page sees it (logical pixels), or null when there is none.
nlohmann::json monitor_json(GdkMonitor* monitor) {
  if (monitor == nullptr) return nullptr;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  // The model may be unknown and then null; a JSON string cannot be built from a null pointer, so
  // the page gets an empty name.
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model != nullptr ? model : ""},
          {"position", {{"x", area.x}, {"y", area.y}}},
          {"size", {{"width", area.width}, {"height", area.height}}},
          {"scaleFactor", gdk_monitor_get_scale_factor(monitor)}};
}

}  // namespace

MainWindow::MainWindow(WebKitWebView* view, EventHub& events)
    : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))), view_(GTK_WIDGET(view)), events_(events) {
  gtk_window_set_title(window_, identity::kWindowTitle);
  // Found in the icon theme the package installs into, under the name of the menu entry.
  gtk_window_set_icon_name(window_, identity::kApplicationId);
  gtk_window_set_default_size(window_, identity::kInitialWidth, identity::kInitialHeight);
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_resizable(window_, TRUE);
  gtk_window_set_position(window_, GTK_WIN_POS_NONE);
  gtk_container_add(GTK_CONTAINER(window_), view_);

  gtk_widget_add_events(view_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  // The handlers hold this object as a bare pointer, so it must stay alive for as long as these
  // widgets can emit. They are connected before the window is shown, so the first configure event
  // is caught too.
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button_release), this);
  g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  // Whichever way the window goes, its destruction is what ends the main loop.
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The page (window.close()) or WebDriver ending its session asks the view to close: close the window.
  g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);

  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
  gtk_widget_grab_focus(view_);
}

bool MainWindow::maximized() const { return gtk_window_is_maximized(window_) != FALSE; }

gboolean MainWindow::on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // GTK reports double and triple clicks as extra events on top of the plain presses. They go on
  // to the page and leave press_ as it was.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  // A maximized window has no edges to pull, so there a press in the band belongs to the page like
  // any other.
  if (event->button == GDK_BUTTON_PRIMARY && !window->maximized()) {
    const auto edge = edge_at(event->x, event->y, gtk_widget_get_allocated_width(widget),
                              gtk_widget_get_allocated_height(widget));
    if (edge) {
      gtk_window_begin_resize_drag(window->window_, *edge, static_cast<gint>(event->button),
                                   static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                                   event->time);
      // TRUE ends the handling here: the press now belongs to the resize drag, and the page must
      // not take it for a click.
      return TRUE;
    }
  }
  // Remembered so that the page's title bar can turn this press into a window move.
  window->press_ = Press{event->button, event->x_root, event->y_root, event->time};
  return FALSE;
}

gboolean MainWindow::on_button_release(GtkWidget*, GdkEventButton*, gpointer self) {
  // Once the button is up there is nothing left to drag with, so a start_dragging that arrives
  // after a quick click fails instead of moving the window.
  static_cast<MainWindow*>(self)->press_.reset();
  return FALSE;
}

gboolean MainWindow::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  const auto edge = window->maximized() ? std::nullopt
                                        : edge_at(event->x, event->y, gtk_widget_get_allocated_width(widget),
                                                  gtk_widget_get_allocated_height(widget));
  // The cursor is set on the view's own surface, the one the pointer is over, not on the
  // top-level's.
  GdkWindow* surface = gtk_widget_get_window(widget);
  if (edge) {
    g_autoptr(GdkCursor) cursor =
        gdk_cursor_new_from_name(gdk_window_get_display(surface), cursor_name(*edge));
    gdk_window_set_cursor(surface, cursor);
    window->edge_cursor_ = true;
    // The page does not see motion inside the band, so it cannot put its own cursor back over the
    // resize one.
    return TRUE;
  }
  // The flag makes the reset happen once, on the first motion after leaving the band. Resetting on
  // every motion would keep wiping out the cursor the page has chosen, such as a hand over a link.
  if (window->edge_cursor_) {
    gdk_window_set_cursor(surface, nullptr);
    window->edge_cursor_ = false;
  }
  return FALSE;
}

gboolean MainWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Configure events also come when the window only moves, so the size is compared with the last
  // one sent. The stored size starts at 0 by 0, which lets the first real size through.
  if (event->width != window->last_width_ || event->height != window->last_height_) {
    window->last_width_ = event->width;
    window->last_height_ = event->height;
    window->events_.emit(kResizeEvent, {{"width", event->width}, {"height", event->height}});
  }
  return FALSE;
}

void MainWindow::register_commands(CommandTable& table) {
  // Adds the common prefix and drops the arguments, since no window command reads any: "close" is
  // registered as "plugin:window|close".
  auto add = [&table](const char* name, auto handler) {
    table.add(std::string("plugin:window|") + name, Execution::kMainThread,
              [handler](const nlohmann::json&) { return handler(); });
  };
  // Shared by two command names. The state is read from the window at each call, so it stays right
  // when the desktop itself has maximized or restored the window.
  auto toggle_maximize = [this] {
    if (maximized()) {
      gtk_window_unmaximize(window_);
    } else {
      gtk_window_maximize(window_);
    }
    return Outcome::success(nullptr);
  };
  add("minimize", [this] {
    gtk_window_iconify(window_);
    return Outcome::success(nullptr);
  });
  add("toggle_maximize", toggle_maximize);
  add("internal_toggle_maximize", toggle_maximize);
  // Requests the close as a window manager's button would, so a delete-event handler could still
  // refuse it; the view's own "close" signal destroys the window directly.
  add("close", [this] {
    gtk_window_close(window_);
    return Outcome::success(nullptr);
  });
  add("start_dragging", [this] {
    if (!press_) return Outcome::failure("no pointer press to drag the window from");
    // The drag starts from the remembered press, with its button, root position and time, because
    // the command itself carries no pointer event.
    gtk_window_begin_move_drag(window_, static_cast<gint>(press_->button), static_cast<gint>(press_->x_root),
                               static_cast<gint>(press_->y_root), press_->time);
    // A press starts one move at most; a second command needs a new press.
    press_.reset();
    return Outcome::success(nullptr);
  });
  add("is_maximized", [this] { return boolean(maximized()); });
  add("is_minimized", [this] {
    // The surface is null until the window is realized; the answer is then false.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    return boolean(surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) != 0);
  });
  // GTK's gboolean is an integer, so these answers are compared with FALSE to reach the page as
  // true or false and not as a number.
  add("is_focused", [this] { return boolean(gtk_window_is_active(window_) != FALSE); });
  add("is_visible", [this] { return boolean(gtk_widget_is_visible(GTK_WIDGET(window_)) != FALSE); });
  add("is_decorated", [this] { return boolean(gtk_window_get_decorated(window_) != FALSE); });
  add("is_resizable", [this] { return boolean(gtk_window_get_resizable(window_) != FALSE); });
  add("is_maximizable", [] { return boolean(true); });
  add("is_minimizable", [] { return boolean(true); });
  add("is_closable", [] { return boolean(true); });
  add("title", [this] { return Outcome::success(nlohmann::json(gtk_window_get_title(window_))); });
  add("scale_factor", [this] { return Outcome::success(gtk_widget_get_scale_factor(GTK_WIDGET(window_))); });
  add("is_fullscreen", [this] {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    return boolean(surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  });
  add("theme", [this] {
    // g_object_get writes through an untyped pointer, so the variable must be a gboolean; a C++
    // bool would be too small for it.
    gboolean prefer_dark = FALSE;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(window_)), "gtk-application-prefer-dark-theme",
                 &prefer_dark, nullptr);
    return Outcome::success(nlohmann::json(prefer_dark ? "dark" : "light"));
  });
  add("outer_size", [this] {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window_, &width, &height);
    return Outcome::success(nlohmann::json{{"width", width}, {"height", height}});
  });
  add("outer_position", [this] {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window_, &x, &y);
    return Outcome::success(nlohmann::json{{"x", x}, {"y", y}});
  });
  // Undecorated: the inner area starts where the window does.
  add("inner_position", [this] {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window_, &x, &y);
    return Outcome::success(nlohmann::json{{"x", x}, {"y", y}});
  });
  add("current_monitor", [this] {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    return Outcome::success(
        monitor_json(surface != nullptr ? gdk_display_get_monitor_at_window(display, surface) : nullptr));
  });
  // A display may have no primary monitor; monitor_json then turns the null into a JSON null.
  add("primary_monitor", [this] {
    return Outcome::success(
        monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(window_)))));
  });
  add("available_monitors", [this] {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    // Created as an array explicitly, so that a display without monitors gives an empty list and
    // not null.
    nlohmann::json monitors = nlohmann::json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return Outcome::success(monitors);
  });
  // Logical pixels, as the page measures them.
  add("inner_size", [this] {
    return Outcome::success(nlohmann::json{{"width", gtk_widget_get_allocated_width(view_)},
                                           {"height", gtk_widget_get_allocated_height(view_)}});
  });
}

}  // namespace zellivant::host
