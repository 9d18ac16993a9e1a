// "save_export": the desktop's save dialog for a report file, then the file written (export_files.h).
#pragma once

#include <webkit2/webkit2.h>

#include "host/command_table.h"

namespace zellivant::host {

// Registers "save_export" (main thread). Arguments: "format" ("csv" or "xlsx"), "fileName" (a suggested
// name without extension), and the content of export_files.h. Result: the saved file's name, or null
// when the user cancelled. The dialog opens in the user's documents folder. With ZELLIVANT_EXPORT_FOLDER
// set (journeys, which cannot drive a native dialog) the file is written into that folder without a
// dialog. `view` must outlive `table`'s use.
void register_export_commands(CommandTable& table, WebKitWebView* view);

}  // namespace zellivant::host
