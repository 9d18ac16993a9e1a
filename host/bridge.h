// The page's way in: the script message handler `bridge`. Each message `{cmd, args}` gets exactly one
// reply (the command's JSON result, or an error text that rejects the page's promise).
#pragma once

#include <webkit2/webkit2.h>

#include "host/dispatcher.h"

namespace zellivant::host {

// Connects the handler to `view`; `dispatcher` must outlive the view. Messages are served only while
// the view's main frame shows the app's own origin.
void attach_bridge(WebKitWebView* view, Dispatcher& dispatcher);

}  // namespace zellivant::host
