// Brings a database's schema forward with a list of migrations, recording each applied one in the
// `migration_ledger` table of the same database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "store/migrations.h"
#include "store/result.h"

namespace zellivant::store {

// What a database's ledger says about a list of migrations.
struct LedgerCheck {
  enum class Verdict {
    kReady,             // every ledger row is a migration of the list, unchanged; `pending` may be applied
    kPartiallyApplied,  // a row marks a migration that failed half-way
    kUnknownVersion,    // a row names a version the list lacks: a newer build wrote the file
    kModified,          // a row's checksum differs from the migration's text
    kUnreadable,        // the ledger could not be read; `sqlite_code` says why
  };
  Verdict verdict = Verdict::kReady;
  // The reason, as the load reports it; empty when ready.
  std::string error;
  int sqlite_code = SQLITE_OK;
  // The versions of the list the ledger lacks, in list order.
  std::vector<int64_t> pending;
};

// Reads the ledger of `db` and judges `migrations` against it, writing nothing (a read-only connection
// will do). A database without a ledger has every migration pending.
LedgerCheck check_ledger(sqlite3* db, const std::vector<Migration>& migrations);

// Applies, in list order, every migration of `migrations` that the ledger of `db` lacks, each in its own
// immediate transaction together with its ledger row. Refuses to run when the ledger holds a failed row, a
// version missing from the list, or a checksum differing from the migration's text. Success carries the
// versions applied now; failure carries the first error (its SQLite result code for an SQL failure) and
// leaves the failing migration wholly unapplied. Safe against another process migrating the same file at the
// same time.
Result<std::vector<int64_t>> apply_migrations(sqlite3* db, const std::vector<Migration>& migrations);

// The 48-byte SHA-384 digest of `sql`, as the ledger stores it.
std::string migration_checksum(std::string_view sql);

}  // namespace zellivant::store
