// Printing the page: "print_page" runs WebKit's print operation on the web view, which shows the
// platform's print dialog (a printer, or a PDF file). What reaches the paper is up to the page's print
// style sheet.
#pragma once

#include <webkit2/webkit2.h>

#include "host/command_table.h"

namespace zellivant::host {

// Registers "print_page" (main thread). Result: true when the user printed, false when they cancelled.
// With ZELLIVANT_PRINT_TO_FILE set to a path (journeys, which cannot drive a native dialog), the page
// is printed to that PDF file without a dialog, and the result is true once the job has been handed on.
// `view` must outlive `table`'s use.
void register_print_commands(CommandTable& table, WebKitWebView* view);

}  // namespace zellivant::host
