// "choose_export_file": the desktop's save dialog for a report file. The path chosen stays in the host,
// held under a handle the page then passes to "write_export" (export_files.h), which writes on a worker.
#pragma once

#include <webkit2/webkit2.h>

#include "host/chosen_files.h"
#include "host/command_table.h"

namespace zellivant::host {

// Registers "choose_export_file" (main thread). Arguments: "format" ("csv" or "xlsx") and "fileName" (a
// suggested name without extension). Result: {"file": handle, "name": the file's name}, or null when the
// user cancelled. The dialog opens in the user's documents folder. With ZELLIVANT_EXPORT_FOLDER set
// (journeys, which cannot drive a native dialog) the file is the suggested name in that folder, without
// a dialog. `view` and `chosen` must outlive `table`'s use.
void register_export_dialog_commands(CommandTable& table, WebKitWebView* view, ChosenFiles& chosen);

}  // namespace zellivant::host
