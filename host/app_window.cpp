/*
 * Assembles the desktop application and runs it. create() makes the web view first; the private
 * constructor then builds the core, adds the GTK commands to the core's table and attaches the
 * bridge. run() queues the day's backup, loads the page and blocks in the GTK loop. Replies and
 * cloud events from workers reach the page through the mailbox, on the main thread.
 */
#include "host/app_window.h"

#include <ctime>

#include "host/assets.h"
#include "host/backup_dialogs.h"
#include "host/bridge.h"
#include "host/cloud_client.h"
#include "host/cloud_commands.h"
#include "host/export_dialog.h"
#include "host/identity.h"
#include "host/opener.h"
#include "host/page_printer.h"
#include "host/web_view.h"

namespace zellivant::host {
namespace {

constexpr const char* kUiResources = "/com/zellivant/desktop/ui";
constexpr const char* kHostResources = "/com/zellivant/desktop/host";

}  // namespace

void declare_desktop_identity() {
  g_set_prgname(identity::kApplicationId);
  g_set_application_name(identity::kWindowTitle);
  gdk_set_program_class(identity::kApplicationId);
}

Result<std::unique_ptr<Application>> Application::create(const ApplicationOptions& options) {
  using Answer = Result<std::unique_ptr<Application>>;
  WebViewOptions view_options;
  view_options.automation = options.automation;
  view_options.assets = embedded_assets(kUiResources);
  // Prefix and name join to "/com/zellivant/desktop/host/link_interceptor.js"; if it is absent,
  // creation fails before a view is made.
  auto link_script = embedded_assets(kHostResources)("/link_interceptor.js");
  if (!link_script) return Answer::failure("missing embedded resource: the link script");
  view_options.link_interceptor_script = std::move(*link_script);
  // Filled in below, once the application that owns the serial worker exists; the view opens no link
  // before the page loads.
  auto open_externally = std::make_shared<std::function<void(const std::string&)>>();
  // The view takes its callback before the core exists, so both sides share one heap slot; a call
  // made while the slot is still empty does nothing.
  view_options.open_externally = [open_externally](const std::string& url) {
    if (*open_externally) (*open_externally)(url);
  };
  Result<WebKitWebView*> view = create_web_view(view_options);
  if (!view.ok()) return view.failure();

  std::unique_ptr<Application> app(new Application(view.value()));
  *open_externally = [core = &app->core_](const std::string& url) {
    core->run_serially([url] {
      if (auto outcome = open_url(url); !outcome.ok()) g_warning("%s", outcome.error().c_str());
    });
  };
  return app;
}

Application::Application(WebKitWebView* view)
    : secrets_(CoreApplication::default_config_dir() / "cloud-access-token"),
      core_(CoreApplication::default_config_dir(),
            [mailbox = &mailbox_](std::function<void()> task) { mailbox->post(std::move(task)); }),
      view_(view),
      events_([view](int64_t handler, const nlohmann::json& event) {
        // Handler 7 with event {"a":1} runs window.__zellivantEvents?.deliver(7, {"a":1}); and the
        // ?. makes that a no-op in a page that has not defined the object.
        run_page_script(view, "window.__zellivantEvents?.deliver(" + std::to_string(handler) + ", " +
                                  event.dump() + ");");
      }),
      window_(view, events_) {
  events_.register_commands(core_.commands());
  window_.register_commands(core_.commands());
  register_print_commands(core_.commands(), view_);
  register_export_dialog_commands(core_.commands(), view_, core_.chosen_files());
  register_backup_dialog_commands(core_.commands(), view_, core_.backups(), core_.chosen_files());
  // The event callback posts copies of the event and its payload, so emit(), which ends in page
  // script, runs on the main thread whichever thread reports.
  register_cloud_commands(core_.commands(),
                          {cloud_base_url(), &secrets_, &core_.sql(),
                           [this](const std::string& event, const nlohmann::json& payload) {
                             mailbox_.post([this, event, payload] { events_.emit(event, payload); });
                           }});
  // Once a load commits, the old document and the handlers it registered are gone, so the hub is
  // cleared for the new one.
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent load, gpointer hub) {
                     if (load == WEBKIT_LOAD_COMMITTED) static_cast<EventHub*>(hub)->clear();
                   }),
                   &events_);
  attach_bridge(view_, core_.dispatcher());
}

// The signal handler holds a raw pointer to events_, so it is disconnected here, while that member
// is still alive.
Application::~Application() { g_signal_handlers_disconnect_by_data(view_, &events_); }

void Application::run() {
  // The copy of the day, at the first start of each day, off the main thread: the online backup copies a
  // consistent file even while the page writes.
  core_.run_serially([backups = &core_.backups()] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Ten characters and the terminator fit in 16 bytes.
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    if (const Outcome made = backups->daily_copy(day); !made.ok())
      g_warning("Daily backup failed: %s", made.error().c_str());
  });
  // Loading starts after the backup is queued, so serial commands from the page run behind it.
  webkit_web_view_load_uri(view_, identity::kStartUrl);
  gtk_main();
  mailbox_.close();
}

}  // namespace zellivant::host
