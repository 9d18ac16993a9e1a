// Brings a database's schema forward with a list of migrations, recording each applied one in the
// `migration_ledger` table of the same database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "store/migrations.h"
#include "store/outcome.h"

namespace zellivant::store {

// Applies, in list order, every migration of `migrations` that the ledger of `db` lacks, each in its own
// immediate transaction together with its ledger row. Refuses to run when the ledger holds a failed row, a
// version missing from the list, or a checksum differing from the migration's text. Success carries the JSON
// array of the versions applied now; failure carries the first error's text and leaves the failing migration
// wholly unapplied. Safe against another process migrating the same file at the same time.
Outcome apply_migrations(sqlite3* db, const std::vector<Migration>& migrations);

// The 48-byte SHA-384 digest of `sql`, as the ledger stores it.
std::string migration_checksum(std::string_view sql);

}  // namespace zellivant::store
