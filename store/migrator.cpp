#include "store/migrator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include <glib.h>

#include "store/connection.h"

namespace zellivant::store {
namespace {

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

std::string blob_of(sqlite3_stmt* stmt, int column) {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  return data != nullptr ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                         : std::string();
}

// Runs a statement that returns no rows, binding the given integers and blob in order.
class Step {
 public:
  Step(sqlite3* db, const char* sql) : db_(db), stmt_(Statement::prepare(db, sql)) {}
  Step& integer(int64_t value) {
    if (stmt_.ok()) sqlite3_bind_int64(stmt_.value().get(), ++index_, value);
    return *this;
  }
  Step& text(const std::string& value) {
    if (stmt_.ok()) {
      sqlite3_bind_text(stmt_.value().get(), ++index_, value.data(), static_cast<int>(value.size()),
                        SQLITE_STATIC);
    }
    return *this;
  }
  Step& blob(const std::string& value) {
    if (stmt_.ok()) {
      sqlite3_bind_blob(stmt_.value().get(), ++index_, value.data(), static_cast<int>(value.size()),
                        SQLITE_STATIC);
    }
    return *this;
  }
  Status run() {
    if (!stmt_.ok()) return stmt_.failure();
    if (sqlite3_step(stmt_.value().get()) == SQLITE_DONE) return Status::success();
    return Status::failure(sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
  }

 private:
  sqlite3* db_;
  Result<Statement> stmt_;
  int index_ = 0;
};

Failure failure_of(sqlite3* db) { return Failure{sqlite3_errmsg(db), sqlite3_extended_errcode(db)}; }

// The ledger's checksum for `version`, nullopt when it has no row.
Result<std::optional<std::string>> ledger_checksum(sqlite3* db, int64_t version) {
  Result<Statement> stmt = Statement::prepare(db, "SELECT checksum FROM migration_ledger WHERE version = ?");
  if (!stmt.ok()) return stmt.failure();
  sqlite3_bind_int64(stmt.value().get(), 1, version);
  const int rc = sqlite3_step(stmt.value().get());
  if (rc == SQLITE_ROW) return std::optional<std::string>(blob_of(stmt.value().get(), 0));
  if (rc != SQLITE_DONE) return failure_of(db);
  return std::optional<std::string>();
}

void rollback(sqlite3* db) {
  if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Applies one migration the ledger lacked when we looked. Another process may have applied it since, so
// the ledger is read again under the write lock. True when this call applied it, false when another had.
Result<bool> apply_one(sqlite3* db, const Migration& migration, const std::string& checksum) {
  const auto started = std::chrono::steady_clock::now();
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failure_of(db);

  const Result<std::optional<std::string>> stored = ledger_checksum(db, migration.version);
  if (!stored.ok() || stored.value().has_value()) {
    const Failure failure =
        stored.ok() ? Failure{modified(migration.version), sqlite3_extended_errcode(db)} : stored.failure();
    rollback(db);
    if (stored.ok() && *stored.value() == checksum) return false;
    return failure;
  }

  char* message = nullptr;
  if (sqlite3_exec(db, migration.sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    Failure failure{message != nullptr ? message : sqlite3_errmsg(db), sqlite3_extended_errcode(db)};
    sqlite3_free(message);
    rollback(db);
    return failure;
  }
  Status recorded =
      Step(db,
           "INSERT INTO migration_ledger (version, description, success, checksum, execution_time)"
           " VALUES (?, ?, 1, ?, -1)")
          .integer(migration.version)
          .text(migration.description)
          .blob(checksum)
          .run();
  if (recorded.ok() && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    recorded = failure_of(db);
  }
  if (!recorded.ok()) {
    rollback(db);
    return recorded.failure();
  }

  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
  // The migration is committed: a failed update only leaves the bookkeeping time at -1, so it fails nothing.
  (void)Step(db, "UPDATE migration_ledger SET execution_time = ? WHERE version = ?")
      .integer(elapsed.count())
      .integer(migration.version)
      .run();
  return true;
}

}  // namespace

std::string migration_checksum(std::string_view sql) {
  g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA384);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(sql.data()), static_cast<gssize>(sql.size()));
  guint8 digest[48];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

LedgerCheck check_ledger(sqlite3* db, const std::vector<Migration>& migrations) {
  LedgerCheck check;
  const auto refuse = [&check](LedgerCheck::Verdict verdict, std::string error) {
    check.verdict = verdict;
    check.error = std::move(error);
    check.pending.clear();
    return check;
  };
  const auto unreadable = [&](std::string error) {
    check.sqlite_code = sqlite3_extended_errcode(db);
    return refuse(LedgerCheck::Verdict::kUnreadable, std::move(error));
  };

  bool has_ledger = false;
  {
    Result<Statement> prepared = Statement::prepare(
        db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'migration_ledger'");
    if (!prepared.ok()) return unreadable(prepared.error());
    const Statement& exists = prepared.value();
    const int rc = sqlite3_step(exists.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return unreadable(sqlite3_errmsg(db));
    has_ledger = rc == SQLITE_ROW;
  }

  std::map<int64_t, std::string> ledger;  // version -> checksum
  if (has_ledger) {
    {
      Result<Statement> prepared = Statement::prepare(
          db, "SELECT version FROM migration_ledger WHERE success = 0 ORDER BY version LIMIT 1");
      if (!prepared.ok()) return unreadable(prepared.error());
      const Statement& failed = prepared.value();
      const int rc = sqlite3_step(failed.get());
      if (rc == SQLITE_ROW) {
        return refuse(LedgerCheck::Verdict::kPartiallyApplied,
                      partially_applied(sqlite3_column_int64(failed.get(), 0)));
      }
      if (rc != SQLITE_DONE) return unreadable(sqlite3_errmsg(db));
    }
    Result<Statement> prepared =
        Statement::prepare(db, "SELECT version, checksum FROM migration_ledger ORDER BY version");
    if (!prepared.ok()) return unreadable(prepared.error());
    const Statement& rows = prepared.value();
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
      ledger.emplace(sqlite3_column_int64(rows.get(), 0), blob_of(rows.get(), 1));
    }
    if (rc != SQLITE_DONE) return unreadable(sqlite3_errmsg(db));
  }

  for (const auto& [version, checksum] : ledger) {
    bool known = false;
    for (const Migration& migration : migrations) known = known || migration.version == version;
    if (!known) return refuse(LedgerCheck::Verdict::kUnknownVersion, missing(version));
  }
  for (const Migration& migration : migrations) {
    const auto stored = ledger.find(migration.version);
    if (stored == ledger.end()) {
      check.pending.push_back(migration.version);
    } else if (stored->second != migration_checksum(migration.sql)) {
      return refuse(LedgerCheck::Verdict::kModified, modified(migration.version));
    }
  }
  return check;
}

Result<std::vector<int64_t>> apply_migrations(sqlite3* db, const std::vector<Migration>& migrations) {
  if (sqlite3_exec(db, kCreateLedger, nullptr, nullptr, nullptr) != SQLITE_OK) return failure_of(db);
  const LedgerCheck check = check_ledger(db, migrations);
  if (check.verdict != LedgerCheck::Verdict::kReady) return Failure{check.error, check.sqlite_code};

  std::vector<int64_t> applied_now;
  for (const Migration& migration : migrations) {
    if (std::find(check.pending.begin(), check.pending.end(), migration.version) == check.pending.end()) {
      continue;
    }
    const Result<bool> applied = apply_one(db, migration, migration_checksum(migration.sql));
    if (!applied.ok()) return applied.failure();
    if (applied.value()) applied_now.push_back(migration.version);
  }
  return applied_now;
}

}  // namespace zellivant::store
