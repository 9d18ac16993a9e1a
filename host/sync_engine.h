// One synchronisation run against the local database: gather the dirty and deleted rows, send them in
// one request, store the rows the service returns (with placeholders for rows they refer to that this
// database lacks), clean what was sent and advance the workspace's watermark.
#pragma once

#include <functional>
#include <string>

#include <sqlite3.h>

#include "host/sync_reports.h"
#include "store/outcome.h"

namespace zellivant::host {

// What came back from one HTTP exchange.
struct HttpResult {
  bool reached = false;  // false: no response at all (`error` says why)
  std::string error;
  unsigned status = 0;
  std::string body;
};

struct SyncRun {
  std::string workspace_id;
  // Shown in the failure text when the service cannot be reached: base URL + "/api/sync".
  std::string endpoint;
  // Sends the request body, returns the service's answer.
  std::function<HttpResult(const std::string& body)> post;
  // Called with each of the seven steps in order.
  std::function<void(const SyncStep& step)> progress;
  // Called for each noteworthy event: placeholders, local edits kept, deletions kept back, renumberings.
  std::function<void(const SyncNote& note)> note;
  // Current time, ISO 8601 UTC with milliseconds (placeholders' time stamps and today's date).
  std::function<std::string()> now;
};

// Runs `run` on `db`, a connection to a migrated database that no one else uses meanwhile (other
// connections may write concurrently). Success: {"timestamp": the service's time, "renumbered": documents
// of this desktop given another number, "conflicts": the workspace's open synchronisation conflicts}.
//
// Rows the user changes while the request is in flight stay dirty: only rows still equal to what was sent
// are marked clean. A deleted row that others still refer to cannot be removed; it stays hidden, is not
// sent again, and is removed by a later run once nothing refers to it.
Outcome run_sync(sqlite3* db, const SyncRun& run);

}  // namespace zellivant::host
