// Hands web, mail and telephone addresses to the desktop's default handler. Nothing else leaves the
// application: a file: or custom-scheme address could run or open anything on the machine.
#pragma once

#include <string>
#include <string_view>

#include "host/command_table.h"
#include "store/outcome.h"

namespace zellivant::host {

// True when `url` parses as an absolute URL whose scheme is http, https, mailto or tel.
bool is_openable_url(std::string_view url);

// Opens `url` with the desktop's default handler; fails for any address is_openable_url refuses.
Outcome open_url(const std::string& url);

// Registers "plugin:opener|open_url" (`url`, optional `with`, which we never honour: the page does
// not choose programs to run).
void register_opener_commands(CommandTable& table);

}  // namespace zellivant::host
