/*
 * Lets the user pick, in native dialogs, where backups go and which copy to restore. ask() shows
 * the dialog and blocks until it closes; a cancelled dialog is a success with null, not a failure.
 * A chosen folder is handed to the backup service, while a chosen file stays with the host and the
 * page gets a handle and a name.
 */
#include "host/backup_dialogs.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>

namespace zellivant::host {
namespace {

std::optional<std::filesystem::path> ask(WebKitWebView* view, GtkFileChooserAction action,
                                         const std::filesystem::path& start) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // gtk_widget_get_toplevel() returns the topmost ancestor even when that is no window, so it
  // becomes the dialog's parent only after the check.
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      nullptr, gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr, action, nullptr, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  std::error_code ec;
  // The backup folder may not exist before the first copy; the chooser then keeps its own starting
  // place.
  if (std::filesystem::is_directory(start, ec)) gtk_file_chooser_set_current_folder(files, start.c_str());
  if (action == GTK_FILE_CHOOSER_ACTION_OPEN) {
    GtkFileFilter* copies = gtk_file_filter_new();
    gtk_file_filter_add_pattern(copies, "*.db");
    gtk_file_filter_set_name(copies, "*.db");
    gtk_file_chooser_add_filter(files, copies);
  }
  std::optional<std::filesystem::path> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    g_autofree gchar* path = gtk_file_chooser_get_filename(files);
    if (path != nullptr) chosen = std::filesystem::path(path);
  }
  // No parent widget owns a native chooser, so this reference has to be dropped here.
  g_object_unref(chooser);
  return chosen;
}

}  // namespace

void register_backup_dialog_commands(CommandTable& table, WebKitWebView* view, BackupService& backups,
                                     ChosenFiles& chosen) {
  table.add("choose_backup_folder", Execution::kMainThread, [view, &backups](const nlohmann::json&) {
    const auto folder = ask(view, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, backups.folder());
    if (!folder) return Outcome::success(nullptr);
    backups.set_folder(*folder);
    return Outcome::success(nlohmann::json(folder->string()));
  });
  table.add("choose_restore_file", Execution::kMainThread, [view, &backups, &chosen](const nlohmann::json&) {
    std::optional<std::filesystem::path> copy;
    // An empty value counts as unset, so the dialog still opens.
    if (const char* file = g_getenv("ZELLIVANT_RESTORE_FILE"); file != nullptr && *file != '\0') {
      copy = std::filesystem::path(file);
    } else {
      copy = ask(view, GTK_FILE_CHOOSER_ACTION_OPEN, backups.folder());
    }
    if (!copy) return Outcome::success(nullptr);
    // Read first, because the path is moved from in the result below.
    const std::string name = copy->filename().string();
    return Outcome::success(
        nlohmann::json{{"file", chosen.hold(std::move(*copy), FileUse::kRestoreFrom)}, {"name", name}});
  });
}

}  // namespace zellivant::host
