// Where the web view may go. Only the app's own origin loads inside it, so foreign content never
// reaches the bridge; web, mail and telephone links go to the desktop instead.
#pragma once

#include <string_view>

namespace zellivant::host {

enum class NavigationVerdict { kLoad, kOpenExternally, kDrop };

// True for zellivant://localhost/… (the only origin whose page may use the bridge).
bool is_app_origin(std::string_view url);

// `new_window` is a request for a second window, which this application never opens.
NavigationVerdict judge_navigation(std::string_view url, bool new_window);

}  // namespace zellivant::host
