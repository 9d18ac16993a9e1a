// "choose_export_file": the desktop's save dialog for a report file. The path chosen stays in the host,
// held under a handle the page then passes to "write_export" (export_files.h), which writes on a worker.
#pragma once

#include <webkit2/webkit2.h>

#include "host/chosen_files.h"
#include "host/command_table.h"

namespace zellivant::host {

// Registers "choose_export_file" (register_choose_export_file in export_files.h) with the desktop's save
// dialog, which opens in the user's documents folder. `view` and `chosen` must outlive `table`'s use.
void register_export_dialog_commands(CommandTable& table, WebKitWebView* view, ChosenFiles& chosen);

}  // namespace zellivant::host
