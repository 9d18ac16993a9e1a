// Hands web, mail and telephone addresses to the desktop's default handler. Nothing else leaves the
// application: a file: or custom-scheme address could run or open anything on the machine.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/command_table.h"
#include "store/outcome.h"

namespace zellivant::host {

// True when `url` parses as an absolute URL whose scheme is http, https, mailto or tel.
bool is_openable_url(std::string_view url);

// Opens `url` with the desktop's default handler; fails for any address is_openable_url refuses.
Outcome open_url(const std::string& url);

// Shows `folder` in the desktop's file manager. The folder is always the host's own choice, never a path
// the page sends.
Outcome open_folder(const std::filesystem::path& folder);

// Registers "plugin:opener|open_database_folder", which takes no arguments and shows the folder holding
// the application's databases, `database_folder` (for the error screen of a database that cannot be
// used).
void register_database_folder_command(CommandTable& table, std::filesystem::path database_folder);

// Registers "plugin:opener|open_url" (`url`, optional `with`, which we never honour: the page does
// not choose programs to run).
void register_opener_commands(CommandTable& table);

}  // namespace zellivant::host
