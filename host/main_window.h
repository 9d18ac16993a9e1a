// The one undecorated window: its title-bar controls for the page, edge resizing (an undecorated
// window has no frame to grab), and the resize notification.
#pragma once

#include <optional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/command_table.h"
#include "host/events.h"

namespace zellivant::host {

class MainWindow {
 public:
  // Creates and shows the window holding `view`. Closing it quits the main loop. `events` must outlive
  // the window.
  MainWindow(WebKitWebView* view, EventHub& events);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Registers the "plugin:window|…" commands (main thread). The window must outlive `table`'s use.
  void register_commands(CommandTable& table);

 private:
  struct Press {
    guint button = 0;
    double x_root = 0;
    double y_root = 0;
    guint32 time = 0;
  };

  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);

  bool maximized() const;

  GtkWindow* window_;
  GtkWidget* view_;
  EventHub& events_;
  std::optional<Press> press_;
  int last_width_ = 0;
  int last_height_ = 0;
  bool edge_cursor_ = false;
};

}  // namespace zellivant::host
