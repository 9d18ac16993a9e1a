// The whole application: the core services and commands, the web view showing the page, its window and
// the commands that need GTK. The executable and the benchmark build it the same way.
#pragma once

#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "host/application.h"
#include "host/events.h"
#include "host/main_context.h"
#include "host/main_window.h"
#include "host/secret_store.h"
#include "store/result.h"

namespace zellivant::host {

// Names the process the way the desktop finds its menu entry (com.zellivant.desktop.desktop) for the
// window: the application id is the program name (Wayland's app id), both halves of X11's WM_CLASS and
// the window icon's name. Call once GTK is initialised, which would otherwise replace the class.
void declare_desktop_identity();

struct ApplicationOptions {
  // WebDriver starts the executable with --automation to drive the window.
  bool automation = false;
};

class Application {
 public:
  // Builds everything and shows the window (GTK must be initialised).
  static Result<std::unique_ptr<Application>> create(const ApplicationOptions& options);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  CoreApplication& core() { return core_; }
  WebKitWebView* view() { return view_; }
  CommandTable& commands() { return core_.commands(); }

  // Loads the page and runs the main loop until the window closes. Replies that work still queued after that
  // produces are dropped; the databases close when the application is destroyed.
  void run();

 private:
  explicit Application(WebKitWebView* view);

  MainContextMailbox mailbox_;
  // Before the core: a run still finishing while the core drains its workers reads the token.
  SecretStore secrets_;
  CoreApplication core_;
  WebKitWebView* view_;
  EventHub events_;
  MainWindow window_;
};

}  // namespace zellivant::host
