// Start-up: build the application, open the one window, run.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtk/gtk.h>

#include "host/app_window.h"
#include "host/identity.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "zellivant: fatal error: %s\n", message.c_str());
  std::exit(101);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zellivant;

  host::ApplicationOptions options;
  // The only argument read: WebDriver starts us with it to drive the window.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--automation") options.automation = true;
  }

  g_set_prgname(host::identity::kProductName);
  g_set_application_name(host::identity::kWindowTitle);
  if (!gtk_init_check(nullptr, nullptr)) fail("cannot open the display");

  std::string error;
  auto app = host::Application::create(options, error);
  if (!app) fail(error);
  app->run();
  return 0;
}
