#include "host/page_printer.h"

#include <gtk/gtk.h>

namespace zellivant::host {
namespace {

// A4 without margins: the page's @page rule and the sheet's own padding lay the paper out.
GtkPageSetup* a4_page_setup() {
  GtkPageSetup* setup = gtk_page_setup_new();
  g_autoptr(GtkPaperSize) a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup, a4);
  for (auto set : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin,
                   gtk_page_setup_set_left_margin, gtk_page_setup_set_right_margin}) {
    set(setup, 0, GTK_UNIT_MM);
  }
  return setup;
}

// The operation lives until WebKit reports it finished, however the print ends.
WebKitPrintOperation* new_operation(WebKitWebView* view) {
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  g_autoptr(GtkPageSetup) setup = a4_page_setup();
  webkit_print_operation_set_page_setup(operation, setup);
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer) {
                     g_warning("Printing failed: %s", error->message);
                   }),
                   nullptr);
  g_signal_connect(operation, "finished",
                   G_CALLBACK(+[](WebKitPrintOperation* self, gpointer) { g_object_unref(self); }), nullptr);
  return operation;
}

Outcome print_to_file(WebKitWebView* view, const char* path) {
  g_autofree gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
  if (uri == nullptr)
    return Outcome::failure(std::string("cannot print to ") + path + ": not an absolute path");
  g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  WebKitPrintOperation* operation = new_operation(view);
  webkit_print_operation_set_print_settings(operation, settings);
  webkit_print_operation_print(operation);
  return Outcome::success(true);
}

}  // namespace

void register_print_commands(CommandTable& table, WebKitWebView* view) {
  table.add("print_page", Execution::kMainThread, [view](const nlohmann::json&) {
    const char* target = g_getenv("ZELLIVANT_PRINT_TO_FILE");
    if (target != nullptr && *target != '\0') return print_to_file(view, target);
    WebKitPrintOperation* operation = new_operation(view);
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // Returns when the dialog closes; a print the user chose goes on after that, until "finished".
    const WebKitPrintOperationResponse response = webkit_print_operation_run_dialog(
        operation, gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
      // No print started, so no "finished" will come for it.
      g_object_unref(operation);
      return Outcome::success(false);
    }
    return Outcome::success(true);
  });
}

}  // namespace zellivant::host
