// Start-up: register the services, build the fixed configuration, open the one window, run.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtk/gtk.h>

#include "host/app_commands.h"
#include "host/assets.h"
#include "host/bridge.h"
#include "host/command_table.h"
#include "host/dispatcher.h"
#include "host/events.h"
#include "host/identity.h"
#include "host/main_window.h"
#include "host/opener.h"
#include "host/printers.h"
#include "host/sql_commands.h"
#include "host/web_view.h"
#include "host/worker_pool.h"
#include "store/migrations.h"
#include "store/sql_bridge.h"

namespace {

constexpr const char* kUiResources = "/com/zellivant/desktop/ui";
constexpr const char* kHostResources = "/com/zellivant/desktop/host";
constexpr unsigned kSqlWorkers = 4;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "zellivant: fatal error: %s\n", message.c_str());
  std::exit(101);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zellivant;

  // The only argument read: WebDriver starts us with it to drive the window.
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--automation") automation = true;
  }

  g_set_prgname(host::identity::kProductName);
  g_set_application_name(host::identity::kWindowTitle);
  if (!gtk_init_check(nullptr, nullptr)) fail("cannot open the display");

  // Services, in order: external links, then the SQL bridge (its databases open only when the page
  // first asks), then the application commands. Updates are not carried: nothing in the page asks
  // for them, so their commands stay unknown and refused.
  host::CommandTable commands;
  host::register_opener_commands(commands);

  store::SqlBridge sql(std::filesystem::path(g_get_user_config_dir()) / host::identity::kApplicationId);
  sql.register_migrations(host::identity::kDatabaseUrl, store::builtin_migrations());
  host::register_sql_commands(commands, sql);
  host::register_app_commands(commands);
  host::register_printer_commands(commands);

  host::WebViewOptions options;
  options.automation = automation;
  options.assets = host::embedded_assets(kUiResources);
  auto link_script = host::embedded_assets(kHostResources)("/link_interceptor.js");
  if (!link_script) fail("missing embedded resource: the link script");
  options.link_interceptor_script = std::move(*link_script);
  std::string error;
  WebKitWebView* view = host::create_web_view(options, error);
  if (view == nullptr) fail(error);

  host::EventHub events([view](int64_t handler, const nlohmann::json& event) {
    host::run_page_script(
        view, "window.__zellivantEvents?.deliver(" + std::to_string(handler) + ", " + event.dump() + ");");
  });
  events.register_commands(commands);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent load, gpointer hub) {
                     if (load == WEBKIT_LOAD_COMMITTED) static_cast<host::EventHub*>(hub)->clear();
                   }),
                   &events);

  host::MainWindow window(view, events);
  window.register_commands(commands);

  {
    host::WorkerPool workers(kSqlWorkers);
    host::Dispatcher dispatcher(commands, workers, host::post_to_main_thread);
    host::attach_bridge(view, dispatcher);
    webkit_web_view_load_uri(view, host::identity::kStartUrl);
    gtk_main();
    // Queued statements finish before the databases close.
  }
  sql.close_all();
  return 0;
}
