// The page's commands for the cloud service. The host makes every request itself, so the access token
// stays in the host: the page learns whether sign-in succeeded, never the token.
//
//   cloud_sign_in_url {token}          → the sign-in page's address for a 32-hex sign-in token
//   cloud_sign_in_status {token}       → the sign-in result without its access token ({success: false} until
//                                        signed in); keeps the token
//   cloud_sync {workspaceId, runId}    → runs one synchronisation; the service's timestamp. Progress and
//                                        console lines arrive as kSyncProgressEvent {runId, percent, message}
//                                        and {runId, note}
//   cloud_sign_out {}                  → revokes the access token at the service (when it answers) and
//                                        forgets it
//   cloud_base_url {}                  → the service's base URL (for links to its pages)
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/command_table.h"
#include "host/secret_store.h"
#include "store/sql_bridge.h"

namespace zellivant::host {

inline constexpr const char* kSyncProgressEvent = "zellivant://sync-progress";

struct CloudServices {
  std::string base_url;
  SecretStore* secrets;
  store::SqlBridge* sql;
  // Raises a page event; callable from any thread.
  std::function<void(const std::string& event, const nlohmann::json& payload)> emit;
};

// Registers the commands above. `services` must outlive the table's use.
void register_cloud_commands(CommandTable& table, const CloudServices& services);

}  // namespace zellivant::host
