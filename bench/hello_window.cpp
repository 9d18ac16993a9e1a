// The baseline the screen benchmarks hold the product against: a window of the product's kind (undecorated,
// the same size, a web view drawing as the product's does) that shows one static page and nothing else.
//
// Usage: zellivant-hello-window PAGE.html
// The page may post text to the `bench` message handler; each message is written to standard output as one
// line, so the benchmark that started the window reads what its page measured. The window ends when the
// page posts "quit" or the window is closed.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/identity.h"
#include "host/web_view.h"

namespace {

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  g_autofree char* text = jsc_value_to_string(value);
  if (g_strcmp0(text, "quit") == 0) {
    gtk_main_quit();
    return;
  }
  std::printf("%s\n", text);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PAGE.html\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  zellivant::host::apply_drawing_settings(settings);
  // A context of its own with the product's cache model; its storage goes to the XDG folders the
  // benchmark points at a throw-away profile.
  g_autofree char* data_dir = g_build_filename(g_get_user_data_dir(), "zellivant-hello-window", nullptr);
  g_autofree char* cache_dir = g_build_filename(g_get_user_cache_dir(), "zellivant-hello-window", nullptr);
  g_autoptr(WebKitWebsiteDataManager) data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_autoptr(WebKitWebContext) context = webkit_web_context_new_with_website_data_manager(data_manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, "settings", settings, nullptr));

  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(window, zellivant::host::identity::kInitialWidth,
                              zellivant::host::identity::kInitialHeight);
  gtk_window_set_decorated(window, FALSE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(view, page.c_str(), "https://hello.invalid/");
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  gtk_main();
  return 0;
}
