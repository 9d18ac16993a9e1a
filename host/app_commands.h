// The application's read-only identity queries: "plugin:app|name", "identifier", "version".
#pragma once

#include "host/command_table.h"

namespace zellivant::host {

void register_app_commands(CommandTable& table);

}  // namespace zellivant::host
