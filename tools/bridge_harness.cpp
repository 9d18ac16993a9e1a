// Serves the application's command table (its GTK-free half) on standard input and output, one JSON message
// per line, so that interface tests reach the real SQL bridge without a window.
//
//   in:  {"id": 1, "cmd": "plugin:sql|select", "args": {...}}
//   out: {"id": 1, "ok": true, "value": ...}   or   {"id": 1, "ok": false, "error": "text"}
//
// Replies may come out of order, as in the window. The database lives where the application keeps it
// ($XDG_CONFIG_HOME/com.zellivant.desktop), so tests isolate it by setting XDG_CONFIG_HOME.
//
// Without a window there is no save dialog: a report is saved only in the folder ZELLIVANT_EXPORT_FOLDER
// names, and is otherwise taken as cancelled.
//
// The cloud service's commands are registered as the window registers them (ZELLIVANT_CLOUD_URL names the
// service); their page events come out as lines of their own: {"event": name, "payload": ...}. The access
// token is kept in the configuration folder's file, never in the desktop's keyring.

#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "host/application.h"
#include "host/cloud_client.h"
#include "host/cloud_commands.h"
#include "host/export_files.h"
#include "host/identity.h"
#include "host/secret_store.h"

namespace {

std::mutex output;

void write_line(const std::string& line) {
  std::lock_guard lock(output);
  std::cout << line << std::flush;
}

void write_reply(const nlohmann::json& id, const zellivant::Outcome& outcome) {
  std::string line = "{\"id\":" + id.dump() + ",";
  if (outcome.ok()) {
    line += "\"ok\":true,\"value\":" + outcome.json() + "}\n";
  } else {
    line += "\"ok\":false,\"error\":" + nlohmann::json(outcome.error()).dump() + "}\n";
  }
  write_line(line);
}

}  // namespace

int main() {
  using namespace zellivant;
  std::ios::sync_with_stdio(false);

  {
    host::SecretStore secrets(host::CoreApplication::default_config_dir() / "cloud-access-token",
                              /*use_secret_service=*/false);
    // No main loop here: replies are written from whichever thread finishes, under the output lock.
    host::CoreApplication app(host::CoreApplication::default_config_dir(),
                              [](std::function<void()> task) { task(); });
    host::register_cloud_commands(
        app.commands(), {host::cloud_base_url(), &secrets, &app.sql(),
                         [](const std::string& event, const nlohmann::json& payload) {
                           write_line(nlohmann::json{{"event", event}, {"payload", payload}}.dump() + "\n");
                         }});
    host::register_choose_export_file(
        app.commands(), app.chosen_files(),
        [](const std::string&) -> std::optional<std::filesystem::path> { return std::nullopt; });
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
      app.dispatcher().dispatch(host::identity::kMainWindowLabel, request,
                                [id](Outcome outcome) { write_reply(id, outcome); });
    }
  }
  return 0;
}
