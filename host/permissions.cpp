#include "host/permissions.h"

#include <algorithm>
#include <iterator>

namespace zellivant::host {
namespace {

// The other default core groups (paths, images, menus, tray, web view, resources) have no commands
// in this host, so they have nothing to list.
constexpr std::string_view kMainWindowCommands[] = {
    // SQL bridge, plus the one-transaction write used by document saves.
    "plugin:sql|load",
    "plugin:sql|execute",
    "plugin:sql|select",
    "plugin:sql|close",
    "plugin:sql|transaction",
    // Why the database could not be loaded, for the page's error screen.
    "plugin:sql|load_failure",
    // External links.
    "plugin:opener|open_url",
    // The folder holding the database, for the error screen of a database that cannot be used.
    "plugin:opener|open_database_folder",
    // Window: read-only queries.
    "plugin:window|inner_size",
    "plugin:window|outer_size",
    "plugin:window|inner_position",
    "plugin:window|outer_position",
    "plugin:window|title",
    "plugin:window|is_maximized",
    "plugin:window|is_minimized",
    "plugin:window|is_fullscreen",
    "plugin:window|is_focused",
    "plugin:window|is_decorated",
    "plugin:window|is_resizable",
    "plugin:window|is_maximizable",
    "plugin:window|is_minimizable",
    "plugin:window|is_closable",
    "plugin:window|is_visible",
    "plugin:window|current_monitor",
    "plugin:window|primary_monitor",
    "plugin:window|available_monitors",
    "plugin:window|theme",
    "plugin:window|scale_factor",
    // Window: operations the title bar uses.
    "plugin:window|minimize",
    "plugin:window|toggle_maximize",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|close",
    "plugin:window|start_dragging",
    // Events.
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:event|emit",
    "plugin:event|emit_to",
    // Application: read-only queries.
    "plugin:app|name",
    "plugin:app|identifier",
    "plugin:app|version",
    // Application commands.
    "list_system_printers",
    "print_raw_bytes",
    // The web view's print operation (documents printed on A4 through the print dialog).
    "print_page",
    // Report files: the save dialog, then the writing into the file chosen there.
    "choose_export_file",
    "write_export",
    // Copies of the database: on demand, the copy of the day, the folder they go to, and the restore.
    "backup_status",
    "backup_now",
    "backup_daily",
    "choose_backup_folder",
    "choose_restore_file",
    "prepare_restore",
    "restore_backup",
    // Cloud service: the host makes the requests and keeps the access token.
    "cloud_sign_in_url",
    "cloud_sign_in_status",
    "cloud_sync",
    "cloud_resolve_conflict",
    "cloud_sign_out",
    "cloud_base_url",
};

}  // namespace

std::span<const std::string_view> main_window_commands() { return kMainWindowCommands; }

bool is_permitted(std::string_view window_label, std::string_view command) {
  if (window_label != "main") return false;
  return std::find(std::begin(kMainWindowCommands), std::end(kMainWindowCommands), command) !=
         std::end(kMainWindowCommands);
}

}  // namespace zellivant::host
