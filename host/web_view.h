// The web view that shows the page: its own storage under the XDG directories, the asset scheme, the
// navigation policy, the link script, and (in automation mode) WebDriver control.
#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "host/assets.h"
#include "store/outcome.h"

namespace zellivant::host {

struct WebViewOptions {
  bool automation = false;
  AssetLookup assets;
  std::string link_interceptor_script;
  // Hands a web, mail or telephone address that the page navigates to over to the desktop; must not block.
  std::function<void(const std::string& url)> open_externally;
};

// How the view draws: straight to the window on a machine without a graphics device, where composited
// drawing through emulated OpenGL costs tens of milliseconds a frame, and scrolling there in one step
// rather than in animated ones. The benchmarks' plain window uses it too, so that it is measured as the
// product draws.
void apply_drawing_settings(WebKitSettings* settings);

// Creates the view (a floating reference, owned by whatever container it is added to).
Result<WebKitWebView*> create_web_view(const WebViewOptions& options);

// Runs `script` in the page's main frame; the result is not awaited.
void run_page_script(WebKitWebView* view, const std::string& script);

}  // namespace zellivant::host
