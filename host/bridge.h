// The page's way in: the script message handler `bridge`. Each message `{cmd, args}` gets exactly one
// reply (the command's JSON result, or an error text that rejects the page's promise).
#pragma once

#include <webkit2/webkit2.h>

#include "host/dispatcher.h"

namespace zellivant::host {

// Connects the handler to `view`; `dispatcher` must outlive the view. Messages are served only while
// the view's main frame shows the app's own origin.
void attach_bridge(WebKitWebView* view, Dispatcher& dispatcher);

// Runs `task` on the main thread (the thread of the default main context), ahead of redraws: a reply
// the page awaits matters more than a frame.
void post_to_main_thread(std::function<void()> task);

}  // namespace zellivant::host
