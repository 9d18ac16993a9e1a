#include "store/connection.h"

#include <chrono>
#include <thread>

#include "store/search_fold.h"

namespace zellivant::store {
namespace {

// Long enough to ride out another writer's transaction (a document save, a sync batch), short enough that a
// stuck lock surfaces as an error instead of a frozen screen.
constexpr int kBusyTimeoutMs = 5000;

// Opens `path` with `flags` and the settings every connection carries: the page may send any SQL, and a
// file under inspection may be anyone's, so both stay inside this one file, with its schema untrusted unless
// `trusted_schema` (a file only this program writes).
Result<sqlite3*> open_confined(const std::filesystem::path& path, int flags, bool trusted_schema) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  if (rc != SQLITE_OK) {
    Failure failure{raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc),
                    raw != nullptr ? sqlite3_extended_errcode(raw) : rc};
    sqlite3_close_v2(raw);
    return failure;
  }
  sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, trusted_schema ? 1 : 0, nullptr);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Every list's search folds case and accents through this function, so every connection has it.
  if (const int registered = register_search_fold(raw); registered != SQLITE_OK) {
    Failure failure{sqlite3_errmsg(raw), registered};
    sqlite3_close_v2(raw);
    return failure;
  }
  return raw;
}

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(const std::filesystem::path& path, Schema schema) {
  // No shared-cache and no per-connection mutex: a pool lends each connection to one thread at a time.
  Result<sqlite3*> raw = open_confined(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       schema == Schema::kOwn);
  if (!raw.ok()) return raw.failure();
  std::unique_ptr<Connection> connection(new Connection(raw.value()));

  // journal_mode is switched before anything else touches the file; the first connection of a fresh file
  // writes the WAL flag into it, later ones find it set. A file that is not a database fails here.
  const std::string settings = std::string("PRAGMA foreign_keys = ON;") +
                               (schema == Schema::kOwn ? "" : "PRAGMA trusted_schema = OFF;") +
                               "PRAGMA journal_mode = WAL;"
                               "PRAGMA synchronous = NORMAL;";
  // Switching to WAL upgrades a shared lock to an exclusive one, and SQLite answers BUSY at once rather than
  // wait (waiting there could deadlock); while another connection sets up the same fresh file, retry.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  Status configured = connection->exec(settings.c_str());
  while (!configured.ok() && (configured.failure().code & 0xff) == SQLITE_BUSY &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    configured = connection->exec(settings.c_str());
  }
  if (!configured.ok()) return configured.failure();
  return connection;
}

Result<std::unique_ptr<Connection>> Connection::open_read_only(const std::filesystem::path& path) {
  Result<sqlite3*> raw = open_confined(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, false);
  if (!raw.ok()) return raw.failure();
  return std::unique_ptr<Connection>(new Connection(raw.value()));
}

Connection::~Connection() { sqlite3_close_v2(db_); }

Status Connection::exec(const char* sql) { return store::exec(db_, sql); }

}  // namespace zellivant::store
