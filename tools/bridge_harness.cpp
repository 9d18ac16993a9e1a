// Serves the application's command table on standard input and output, one JSON message per line, so
// that interface tests reach the real SQL bridge without a window.
//
//   in:  {"id": 1, "cmd": "plugin:sql|select", "args": {...}}
//   out: {"id": 1, "ok": true, "value": ...}   or   {"id": 1, "ok": false, "error": "text"}
//
// Replies may come out of order, as in the window. The database lives where the application keeps it
// ($XDG_CONFIG_HOME/com.zellivant.desktop), so tests isolate it by setting XDG_CONFIG_HOME.

#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>

#include <glib.h>

#include "host/command_table.h"
#include "host/dispatcher.h"
#include "host/identity.h"
#include "host/printers.h"
#include "host/sql_commands.h"
#include "host/worker_pool.h"
#include "store/migrations.h"
#include "store/sql_bridge.h"

namespace {

constexpr unsigned kSqlWorkers = 4;

void write_reply(const nlohmann::json& id, const zellivant::Outcome& outcome) {
  static std::mutex output;
  std::string line = "{\"id\":" + id.dump() + ",";
  if (outcome.ok()) {
    line += "\"ok\":true,\"value\":" + outcome.json() + "}\n";
  } else {
    line += "\"ok\":false,\"error\":" + nlohmann::json(outcome.error()).dump() + "}\n";
  }
  std::lock_guard lock(output);
  std::cout << line << std::flush;
}

}  // namespace

int main() {
  using namespace zellivant;
  std::ios::sync_with_stdio(false);

  host::CommandTable commands;
  store::SqlBridge sql(std::filesystem::path(g_get_user_config_dir()) / host::identity::kApplicationId);
  sql.register_migrations(host::identity::kDatabaseUrl, store::builtin_migrations());
  host::register_sql_commands(commands, sql);
  host::register_printer_commands(commands);

  {
    host::WorkerPool workers(kSqlWorkers);
    host::Dispatcher dispatcher(commands, workers, [](std::function<void()> task) { task(); });
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.empty()) continue;
      auto request = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
      if (!request.is_object()) {
        write_reply(nullptr, Outcome::failure("invalid request line"));
        continue;
      }
      const nlohmann::json id = request.value("id", nlohmann::json());
      request.erase("id");
      dispatcher.dispatch(host::identity::kMainWindowLabel, request,
                          [id](Outcome outcome) { write_reply(id, outcome); });
    }
  }
  sql.close_all();
  return 0;
}
