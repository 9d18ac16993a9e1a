/*
 * Compares a list of migrations with the ledger table inside the database and runs those the
 * ledger lacks. check_ledger() only reads and gives a verdict; apply_migrations() creates the
 * ledger if needed, asks for that verdict, and passes each pending migration to apply_one().
 * Because the verdict is reached outside any write transaction, apply_one() looks at the ledger
 * again inside its own. Checksums tie the steps together: the digest stored when a migration is
 * applied is the one later checks compare with its text.
 */
#include "store/migrator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include <glib.h>

#include "store/statement.h"

namespace zellivant::store {
namespace {

// IF NOT EXISTS lets this run on each call without touching an existing ledger.
constexpr const char* kCreateLedger =
    "CREATE TABLE IF NOT EXISTS migration_ledger ("
    " version BIGINT PRIMARY KEY,"
    " description TEXT NOT NULL,"
    " installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,"
    " success BOOLEAN NOT NULL,"
    " checksum BLOB NOT NULL,"
    " execution_time BIGINT NOT NULL)";

std::string partially_applied(int64_t version) {
  return "migration " + std::to_string(version) +
         " is partially applied; fix it and remove its row from the migration_ledger table";
}

std::string missing(int64_t version) {
  return "migration " + std::to_string(version) +
         " was previously applied but is missing in the resolved migrations";
}

std::string modified(int64_t version) {
  return "migration " + std::to_string(version) + " was previously applied but has been modified";
}

// The ledger's checksum for `version`, nullopt when it has no row.
Result<std::optional<std::string>> ledger_checksum(sqlite3* db, int64_t version) {
  Result<Statement> stmt = Statement::prepare(db, "SELECT checksum FROM migration_ledger WHERE version = ?");
  if (!stmt.ok()) return stmt.failure();
  Result<Step> step = stmt.value().bind(1, version).step();
  if (!step.ok()) return step.failure();
  if (step.value() == Step::kRow) return std::optional<std::string>(stmt.value().blob(0));
  return std::optional<std::string>();
}

// Runs one statement that returns no rows.
Status run(sqlite3* db, const char* sql, const auto&... values) {
  Result<Statement> stmt = Statement::prepare(db, sql);
  if (!stmt.ok()) return stmt.failure();
  // SQLite numbers parameters from 1, and the comma fold evaluates left to right, so the values
  // land in the order of the question marks.
  int index = 0;
  (stmt.value().bind(++index, values), ...);
  return stmt.value().run();
}

// Applies one migration the ledger lacked when we looked. Another process may have applied it since, so
// the ledger is read again under the write lock. True when this call applied it, false when another had.
Result<bool> apply_one(sqlite3* db, const Migration& migration, const std::string& checksum) {
  const auto started = std::chrono::steady_clock::now();
  Result<Transaction> transaction = Transaction::begin(db);
  if (!transaction.ok()) return transaction.failure();

  const Result<std::optional<std::string>> stored = ledger_checksum(db, migration.version);
  if (!stored.ok()) return stored.failure();
  if (stored.value().has_value()) {
    // The same checksum means the work is done; running the SQL again could fail, for example on a
    // table that now exists.
    if (*stored.value() == checksum) return false;
    return Failure{modified(migration.version), sqlite3_extended_errcode(db)};
  }

  // The schema change and its ledger row share one transaction, so a failure before the commit
  // cannot leave one without the other.
  if (Status applied = exec(db, migration.sql.c_str()); !applied.ok()) return applied.failure();
  // The checksum is a blob: bound as text it would not compare equal to the ledger's own.
  Result<Statement> record = Statement::prepare(
      db,
      "INSERT INTO migration_ledger (version, description, success, checksum, execution_time)"
      " VALUES (?, ?, 1, ?, -1)");
  if (!record.ok()) return record.failure();
  record.value().bind(1, migration.version).bind(2, migration.description).bind_blob(3, checksum);
  if (Status recorded = record.value().run(); !recorded.ok()) return recorded.failure();
  if (Status committed = transaction.value().commit(); !committed.ok()) return committed.failure();

  // Taken after the commit, so the time covers the wait for the write lock, the SQL and the commit
  // itself.
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
  // The migration is committed: a failed update only leaves the bookkeeping time at -1, so it fails nothing.
  (void)run(db, "UPDATE migration_ledger SET execution_time = ? WHERE version = ?", int64_t{elapsed.count()},
            migration.version);
  return true;
}

}  // namespace

std::string migration_checksum(std::string_view sql) {
  g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA384);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(sql.data()), static_cast<gssize>(sql.size()));
  guint8 digest[48];
  // Passed in as the buffer's capacity and set to the number of bytes written. The digest is raw
  // bytes, not hex, and may hold zeros, which the explicit length below preserves.
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

LedgerCheck check_ledger(sqlite3* db, const std::vector<Migration>& migrations) {
  LedgerCheck check;
  // Returns a copy of the filled-in check. pending is cleared because the loop over the list may
  // already have collected versions before it meets a modified one.
  const auto refuse = [&check](LedgerCheck::Verdict verdict, std::string error) {
    check.verdict = verdict;
    check.error = std::move(error);
    check.pending.clear();
    return check;
  };
  const auto unreadable = [&](const Failure& failure) {
    // Set before refuse() runs, since that copies the check.
    check.sqlite_code = failure.code;
    return refuse(LedgerCheck::Verdict::kUnreadable, failure.text);
  };

  // Each read answers its rows, or why it could not.
  const auto read = [db](const char* sql, const auto& each) -> Status {
    // Rows are handed over as they are stepped, so a failure part-way through comes after `each`
    // has already seen the earlier ones.
    Result<Statement> stmt = Statement::prepare(db, sql);
    if (!stmt.ok()) return stmt.failure();
    for (;;) {
      Result<Step> step = stmt.value().step();
      if (!step.ok()) return step.failure();
      if (step.value() == Step::kDone) return Status::success();
      each(stmt.value());
    }
  };

  bool has_ledger = false;
  // Selecting from an absent table fails at prepare and would pass for an unreadable ledger, so
  // its existence is asked first.
  if (Status looked = read("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'migration_ledger'",
                           [&](const Statement&) { has_ledger = true; });
      !looked.ok()) {
    return unreadable(looked.failure());
  }

  std::map<int64_t, std::string> ledger;  // version -> checksum
  if (has_ledger) {
    // A failed row outranks the other refusals: it is looked for before versions and checksums are
    // compared, and the lowest one is named.
    std::optional<int64_t> failed;
    if (Status looked =
            read("SELECT version FROM migration_ledger WHERE success = 0 ORDER BY version LIMIT 1",
                 [&](const Statement& row) { failed = row.integer(0); });
        !looked.ok()) {
      return unreadable(looked.failure());
    }
    if (failed) return refuse(LedgerCheck::Verdict::kPartiallyApplied, partially_applied(*failed));
    if (Status looked = read("SELECT version, checksum FROM migration_ledger ORDER BY version",
                             [&](const Statement& row) { ledger.emplace(row.integer(0), row.blob(1)); });
        !looked.ok()) {
      return unreadable(looked.failure());
    }
  }

  // The map iterates in ascending order, so the lowest unknown version is named: with rows 1, 2, 5
  // and a list of 1 to 4, this refuses over 5.
  for (const auto& [version, checksum] : ledger) {
    bool known = false;
    for (const Migration& migration : migrations) known = known || migration.version == version;
    if (!known) return refuse(LedgerCheck::Verdict::kUnknownVersion, missing(version));
  }
  for (const Migration& migration : migrations) {
    const auto stored = ledger.find(migration.version);
    // With rows 1 and 2 and a list of 1, 2, 3, only 3 becomes pending. For the others the digest
    // is computed from the current text, so even a changed space in the SQL refuses.
    if (stored == ledger.end()) {
      check.pending.push_back(migration.version);
    } else if (stored->second != migration_checksum(migration.sql)) {
      return refuse(LedgerCheck::Verdict::kModified, modified(migration.version));
    }
  }
  return check;
}

Result<std::vector<int64_t>> apply_migrations(sqlite3* db, const std::vector<Migration>& migrations) {
  // Must come before the loop, since apply_one() reads and inserts into this table. Right after
  // creation it is empty, so the whole list is pending.
  if (Status created = exec(db, kCreateLedger); !created.ok()) return created.failure();
  const LedgerCheck check = check_ledger(db, migrations);
  if (check.verdict != LedgerCheck::Verdict::kReady) return Failure{check.error, check.sqlite_code};

  std::vector<int64_t> applied_now;
  for (const Migration& migration : migrations) {
    if (std::find(check.pending.begin(), check.pending.end(), migration.version) == check.pending.end()) {
      continue;
    }
    const Result<bool> applied = apply_one(db, migration, migration_checksum(migration.sql));
    // Earlier migrations have their own commits and stay applied, though the failure does not
    // carry their versions. A later call finds them in the ledger and resumes from this one.
    if (!applied.ok()) return applied.failure();
    // False means another process got there first, so the version is not reported as applied now.
    if (applied.value()) applied_now.push_back(migration.version);
  }
  return applied_now;
}

}  // namespace zellivant::store
