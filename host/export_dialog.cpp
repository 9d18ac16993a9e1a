/*
 * Asks where to save an export with GTK's native file dialog, handed to
 * `register_choose_export_file` as its callback. The dialog runs a nested main loop: the command
 * waits for the answer while other main-loop events are still handled.
 */
#include "host/export_dialog.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>

#include "host/export_files.h"

namespace zellivant::host {
namespace {

// The folder the user picks in the dialog, or nullopt when they cancel.
std::optional<std::filesystem::path> ask_path(WebKitWebView* view, const std::string& name) {
  // For a view outside any window GTK returns the topmost widget, not a window, hence the check
  // before the cast.
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(nullptr, gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                  GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); documents != nullptr) {
    gtk_file_chooser_set_current_folder(files, documents);
  }
  gtk_file_chooser_set_current_name(files, name.c_str());
  std::optional<std::filesystem::path> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    g_autofree gchar* path = gtk_file_chooser_get_filename(files);
    // Without a local filename the result stays nullopt, the same as a cancel.
    if (path != nullptr) chosen = std::filesystem::path(path);
  }
  // The native chooser is not a widget owned by a parent, so this reference must be released here.
  g_object_unref(chooser);
  return chosen;
}

}  // namespace

void register_export_dialog_commands(CommandTable& table, WebKitWebView* view, ChosenFiles& chosen) {
  register_choose_export_file(table, chosen,
                              [view](const std::string& name) { return ask_path(view, name); });
}

}  // namespace zellivant::host
