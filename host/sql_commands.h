// Offers the SQL bridge to the page as "plugin:sql|…" commands, run on worker threads.
#pragma once

#include "host/command_table.h"
#include "store/sql_bridge.h"

namespace zellivant::host {

// `bridge` must outlive every use of `table`.
void register_sql_commands(CommandTable& table, store::SqlBridge& bridge);

}  // namespace zellivant::host
