// The user's answer to one synchronisation conflict: try again, keep this desktop's version, or take the
// service's. One action; the entry is gone afterwards (a retry that fails again is listed again).
#pragma once

#include <string>

#include <sqlite3.h>

#include "store/result.h"

namespace zellivant::host {

// `action`: "retry", "mine" or "theirs". `now`: ISO 8601 UTC, for placeholders a stored row may need.
Status resolve_conflict(sqlite3* db, int64_t conflict_id, const std::string& action, const std::string& now);

}  // namespace zellivant::host
