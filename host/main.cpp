// Start-up: build the application, open the one window, run.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtk/gtk.h>

#include "host/app_window.h"
#include "host/identity.h"
#include "host/single_instance.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "zellivant: fatal error: %s\n", message.c_str());
  std::exit(101);
}

// How long a later start waits for the running one to present its window (it may still be starting).
constexpr auto kPresentPatience = std::chrono::seconds(10);
// How long an automation session waits for the profile's previous app to finish closing.
constexpr auto kAutomationPatience = std::chrono::seconds(15);

// Raises and focuses the window of `view`; the startup id lets the window manager grant the focus.
void present(WebKitWebView* view, const std::string& startup_id) {
  GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  if (!startup_id.empty()) {
    gtk_window_set_startup_id(window, startup_id.c_str());
  } else {
    gtk_window_present(window);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zellivant;

  host::ApplicationOptions options;
  // The only argument read: WebDriver starts us with it to drive the window.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--automation") options.automation = true;
  }

  // One window per profile: a later start on the same XDG folders hands over to the running one. An
  // automation session needs a window of its own to drive, so it waits for the profile instead.
  const std::filesystem::path profile =
      std::filesystem::path(g_get_user_data_dir()) / host::identity::kApplicationId;
  Result<std::unique_ptr<host::InstanceLock>> acquired =
      options.automation ? host::InstanceLock::acquire_within(profile, kAutomationPatience)
                         : host::InstanceLock::try_acquire(profile);
  if (!acquired.ok()) fail(acquired.error());
  std::unique_ptr<host::InstanceLock> instance = std::move(acquired).value();
  if (instance == nullptr) {
    if (options.automation) fail("another Zellivant window stays open on this profile");
    const char* startup_id = g_getenv("DESKTOP_STARTUP_ID");
    const Outcome presented = host::ask_running_instance_to_present(
        profile, startup_id != nullptr ? startup_id : "", kPresentPatience);
    if (presented.ok()) return 0;
    std::fprintf(stderr, "zellivant: already running on this profile, but its window did not answer: %s\n",
                 presented.error().c_str());
    return 1;
  }

  if (!gtk_init_check(nullptr, nullptr)) fail("cannot open the display");
  host::declare_desktop_identity();

  auto created = host::Application::create(options);
  if (!created.ok()) fail(created.error());
  std::unique_ptr<host::Application> app = std::move(created).value();
  WebKitWebView* view = app->view();
  const Status listening =
      instance->listen([view](const std::string& startup_id) { present(view, startup_id); });
  if (!listening.ok()) {
    // The window still works; only later starts cannot bring it forward.
    std::fprintf(stderr, "zellivant: warning: %s\n", listening.error().c_str());
  }
  app->run();
  return 0;
}
