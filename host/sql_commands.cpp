/*
 * Adds one worker entry to the command table for each name paired with a bridge method; each entry
 * forwards its JSON arguments to the same bridge object and returns that method's outcome.
 */
#include "host/sql_commands.h"

namespace zellivant::host {

void register_sql_commands(CommandTable& table, store::SqlBridge& bridge) {
  using Method = Outcome (store::SqlBridge::*)(const nlohmann::json&);
  const std::pair<const char*, Method> commands[] = {
      {"plugin:sql|load", &store::SqlBridge::load},
      {"plugin:sql|execute", &store::SqlBridge::execute},
      {"plugin:sql|select", &store::SqlBridge::select},
      {"plugin:sql|close", &store::SqlBridge::close},
      {"plugin:sql|transaction", &store::SqlBridge::transaction},
      {"plugin:sql|load_failure", &store::SqlBridge::load_failure},
  };
  for (const auto& [name, bound] : commands) {
    const Method method = bound;  // clang before 16 cannot capture a structured binding
    // The member pointer is captured by value because `method` ends with each pass of the loop,
    // before the stored callable runs.
    table.add(name, Execution::kWorker,
              [&bridge, method](const nlohmann::json& args) { return (bridge.*method)(args); });
  }
}

}  // namespace zellivant::host
