/*
 * Answers the page's questions about the application's name, identifier and version. Each value
 * becomes JSON at registration and is kept in its handler, which ignores its arguments and reports
 * success.
 */
#include "host/app_commands.h"

#include "host/identity.h"

namespace zellivant::host {

void register_app_commands(CommandTable& table) {
  const std::pair<const char*, const char*> answers[] = {
      {"plugin:app|name", identity::kProductName},
      {"plugin:app|identifier", identity::kApplicationId},
      {"plugin:app|version", identity::kVersion},
  };
  for (const auto& [name, value] : answers) {
    table.add(name, Execution::kMainThread,
              [answer = nlohmann::json(value)](const nlohmann::json&) { return Outcome::success(answer); });
  }
}

}  // namespace zellivant::host
