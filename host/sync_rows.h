// Storing rows received from the service in the desktop's database: checked against their kind, kept
// within their workspace, with placeholders for the rows they refer to that this database lacks. A row
// that cannot be stored is undone alone and answered as a conflict, never as a failure of the run.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "host/sync_conflicts.h"
#include "host/sync_reports.h"
#include "store/statement.h"
#include "store/synced_kinds.h"

namespace zellivant::host {

class ReceivedRows {
 public:
  // `now`: ISO 8601 UTC time for placeholders; `note`: told of placeholders and deletions kept back, may be
  // empty.
  ReceivedRows(sqlite3* db, std::string workspace_id, std::function<std::string()> now,
               std::function<void(const SyncNote&)> note);

  // Stores `row` of `kind` (a deletion removes the local row), as clean and synced at `timestamp`, inside
  // the caller's transaction. Answers the conflict when the row cannot be stored; nothing of it remains.
  std::optional<Conflict> store(const store::SyncedKind& kind, const nlohmann::json& row,
                                const std::string& timestamp);

  // How the user knows `row` of `kind`: its number or name, or for a line or payment its document's number.
  std::string label(const store::SyncedKind& kind, const nlohmann::json& row);

 private:
  struct Refusal {
    std::string reason;
    nlohmann::json detail;
  };
  std::optional<Refusal> store_unguarded(const store::SyncedKind& kind, const nlohmann::json& row,
                                         const std::string& timestamp);
  std::optional<Refusal> remove(const store::SyncedKind& kind, const std::string& id,
                                const std::string& timestamp);
  // Makes sure a row `id` of `kind` exists here and belongs to this workspace.
  std::optional<Refusal> ensure(const store::SyncedKind& kind, const std::string& id);
  // The workspace the local row `id` of `kind` belongs to; nullopt when there is no such row.
  std::optional<std::string> owner(const store::SyncedKind& kind, const std::string& id);
  std::string free_invoice_number(const std::string& id);
  store::Statement& statement(const std::string& sql);
  void exec(const char* sql);

  sqlite3* db_;
  std::string workspace_id_;
  std::function<std::string()> now_;
  std::function<void(const SyncNote&)> note_;
  std::map<std::string, store::Statement> statements_;
  // Rows known to exist here in this workspace, per kind key.
  std::map<std::string, std::unordered_set<std::string>> known_;
};

// A received value as SQLite takes it: flags as 0/1, numbers beyond 64 bits as reals, structured values
// as their JSON text.
void bind_json(store::Statement& s, int index, const nlohmann::json& value);

}  // namespace zellivant::host
