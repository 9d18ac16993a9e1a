// Which commands each window may call. Anything not listed is refused before it is looked up, so a
// command that exists (or a service we do not carry, such as updates) cannot be reached unlisted.
#pragma once

#include <span>
#include <string_view>

namespace zellivant::host {

bool is_permitted(std::string_view window_label, std::string_view command);

// The commands the window "main" may call.
std::span<const std::string_view> main_window_commands();

}  // namespace zellivant::host
