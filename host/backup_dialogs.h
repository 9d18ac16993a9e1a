// The backup commands that need the desktop's dialogs: "choose_backup_folder" (a folder chooser; result:
// the folder, or null when cancelled) and "choose_restore_file" (a file chooser opened in the backup
// folder; result: {"file": a handle of `chosen` for "prepare_restore", "name"}, or null when cancelled).
// Both on the main thread. With ZELLIVANT_RESTORE_FILE set (journeys, which cannot drive a native dialog)
// the restore takes that file without a dialog. `view`, `backups` and `chosen` must outlive `table`'s use.
#pragma once

#include <webkit2/webkit2.h>

#include "host/backups.h"
#include "host/chosen_files.h"
#include "host/command_table.h"

namespace zellivant::host {

void register_backup_dialog_commands(CommandTable& table, WebKitWebView* view, BackupService& backups,
                                     ChosenFiles& chosen);

}  // namespace zellivant::host
