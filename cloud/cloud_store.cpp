#include "cloud/cloud_store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include "cloud/statements.h"
#include "store/json_limits.h"
#include "store/synced_kinds.h"

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;
using store::Statement;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY, name TEXT, email TEXT UNIQUE NOT NULL, image TEXT,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL, changed_at TEXT NOT NULL, password TEXT);
CREATE TABLE IF NOT EXISTS workspaces (id TEXT PRIMARY KEY, data TEXT NOT NULL, changed_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS members (
  workspace_id TEXT NOT NULL, account_id TEXT NOT NULL, role TEXT NOT NULL, is_default INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (workspace_id, account_id));
CREATE TABLE IF NOT EXISTS sign_ins (
  hash TEXT PRIMARY KEY, account_id TEXT, created_ms INTEGER NOT NULL, used_ms INTEGER);
CREATE TABLE IF NOT EXISTS access_tokens (
  hash TEXT PRIMARY KEY, account_id TEXT NOT NULL, created_at TEXT NOT NULL, last_used_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS rows (
  workspace_id TEXT NOT NULL, kind TEXT NOT NULL, id TEXT NOT NULL, data TEXT NOT NULL,
  changed_at TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, request INTEGER,
  PRIMARY KEY (workspace_id, kind, id));
CREATE INDEX IF NOT EXISTS rows_changed ON rows (workspace_id, kind, changed_at);
CREATE INDEX IF NOT EXISTS rows_by_id ON rows (kind, id);
CREATE INDEX IF NOT EXISTS rows_number ON rows (workspace_id, json_extract(data, '$.invoice_number'))
  WHERE kind = 'invoices' AND deleted = 0;
CREATE TABLE IF NOT EXISTS row_versions (
  workspace_id TEXT NOT NULL, kind TEXT NOT NULL, id TEXT NOT NULL, changed_at TEXT NOT NULL, data TEXT NOT NULL,
  device TEXT, sent TEXT, PRIMARY KEY (workspace_id, kind, id, changed_at));
CREATE TABLE IF NOT EXISTS merge_losses (
  workspace_id TEXT NOT NULL, device TEXT NOT NULL, kind TEXT NOT NULL, id TEXT NOT NULL, columns TEXT NOT NULL,
  mine TEXT NOT NULL, theirs TEXT NOT NULL, PRIMARY KEY (workspace_id, device, kind, id));
)sql";

std::string text_member(const Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Answer error_answer(unsigned status, const std::string& message) {
  return {status, Json{{"error", message}}.dump()};
}

// Stores made before sign-ins were kept hashed with an expiry: their pending sign-ins are dropped (they
// last minutes anyway), their access tokens start their 30 days now, their accounts have no password yet.
bool upgrade_auth_tables(sqlite3* db, char** message) {
  auto lacks = [db](const char* table, const char* column) {
    Statement s = prepare(db,
                          "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1) "
                          "AND NOT EXISTS (SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2)");
    sqlite3_bind_text(s.get(), 1, table, -1, SQLITE_STATIC);
    sqlite3_bind_text(s.get(), 2, column, -1, SQLITE_STATIC);
    return sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_int(s.get(), 0) == 1;
  };
  std::string sql;
  if (lacks("sign_ins", "hash")) sql += "DROP TABLE sign_ins;";
  if (lacks("access_tokens", "last_used_ms")) {
    sql +=
        "ALTER TABLE access_tokens ADD COLUMN last_used_ms INTEGER NOT NULL DEFAULT 0;"
        "UPDATE access_tokens SET last_used_ms = " +
        std::to_string(now_ms()) + ";";
  }
  if (lacks("accounts", "password")) sql += "ALTER TABLE accounts ADD COLUMN password TEXT;";
  return sql.empty() || sqlite3_exec(db, sql.c_str(), nullptr, nullptr, message) == SQLITE_OK;
}

// The store holds password hashes and every workspace's rows: only the service's own user may read them.
// SQLite gives its journal files the database file's mode.
Status make_private(const std::filesystem::path& file) {
  std::error_code failure;
  if (!file.has_parent_path()) return make_private(std::filesystem::absolute(file));
  std::filesystem::create_directories(file.parent_path(), failure);
  if (failure)
    return Status::failure("cannot create " + file.parent_path().string() + ": " + failure.message());
  if (::chmod(file.parent_path().c_str(), 0700) != 0) {
    return Status::failure("cannot restrict " + file.parent_path().string() + ": " + g_strerror(errno));
  }
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Status::failure("cannot create " + file.string() + ": " + g_strerror(errno));
  const bool restricted = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!restricted) return Status::failure("cannot restrict " + file.string() + ": " + g_strerror(errno));
  for (const char* suffix : {"-wal", "-shm"}) ::chmod((file.string() + suffix).c_str(), 0600);
  return Status::success();
}

}  // namespace

std::string iso_time(int64_t unix_ms) {
  const time_t seconds = static_cast<time_t>(unix_ms / 1000);
  struct tm parts;
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(unix_ms % 1000));
  return text;
}

Result<std::unique_ptr<CloudStore>> CloudStore::open(const std::filesystem::path& file) {
  using Answer = Result<std::unique_ptr<CloudStore>>;
  const Status private_files = make_private(file);
  if (!private_files.ok()) return Answer::failure(private_files.error());
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    Answer failed = Answer::failure(db != nullptr ? sqlite3_errmsg(db) : "cannot open " + file.string());
    sqlite3_close(db);
    return failed;
  }
  sqlite3_busy_timeout(db, 5000);
  char* message = nullptr;
  // FULL: a synchronisation the service has acknowledged survives a power failure, not only a crash.
  if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &message) !=
          SQLITE_OK ||
      !upgrade_auth_tables(db, &message) ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    Answer failed = Answer::failure(message != nullptr ? message : "cannot create the schema");
    sqlite3_free(message);
    sqlite3_close(db);
    return failed;
  }
  return std::unique_ptr<CloudStore>(new CloudStore(db));
}

CloudStore::~CloudStore() { sqlite3_close(db_); }

// Every change gets a time strictly after the previous one, so "changed since" never misses a row that
// shared a millisecond with the watermark.
std::string CloudStore::next_time() {
  Statement read = prepare(db_, "SELECT value FROM meta WHERE key = 'clock'");
  int64_t last = 0;
  if (sqlite3_step(read.get()) == SQLITE_ROW) last = std::stoll(column_text(read, 0));
  const int64_t next = std::max(now_ms(), last + 1);
  Statement write = prepare(db_,
                            "INSERT INTO meta (key, value) VALUES ('clock', ?) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  bind_value(write, 1, std::to_string(next));
  step_done(db_, write);
  return iso_time(next);
}

std::string CloudStore::new_secret() {
  unsigned char bytes[32];
  std::ifstream random("/dev/urandom", std::ios::binary);
  if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes))
    throw std::runtime_error("no random source");
  std::string hex;
  for (unsigned char byte : bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::vector<Account> CloudStore::accounts() {
  Statement s = prepare(db_, "SELECT id, name, email, image FROM accounts ORDER BY rowid");
  std::vector<Account> result;
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    result.push_back({column_text(s, 0), column_text(s, 1), column_text(s, 2), column_text(s, 3)});
  }
  return result;
}

std::optional<Account> CloudStore::account_by_email(const std::string& email) {
  for (auto& account : accounts()) {
    if (g_ascii_strcasecmp(account.email.c_str(), email.c_str()) == 0) return account;
  }
  return std::nullopt;
}

Account CloudStore::create_account(const std::string& name, const std::string& email,
                                   bool personal_workspace) {
  if (auto existing = account_by_email(email)) return *existing;
  const std::string id = "user-" + new_secret().substr(0, 12);
  {
    Transaction transaction(db_);
    const std::string now = next_time();
    Statement s = prepare(db_,
                          "INSERT INTO accounts (id, name, email, image, created_at, updated_at, changed_at) "
                          "VALUES (?1, ?2, ?3, NULL, ?4, ?4, ?4)");
    bind_value(s, 1, id);
    bind_value(s, 2, name);
    bind_value(s, 3, email);
    bind_value(s, 4, now);
    step_done(db_, s);
    transaction.commit();
  }
  if (!personal_workspace) return {id, name, email, ""};
  const std::string workspace = "ws-" + id.substr(5);
  create_workspace({{"id", workspace}, {"name", name.empty() ? email : name}, {"type", "PERSONAL"}},
                   {{id, "OWNER"}});
  return {id, name, email, ""};
}

void CloudStore::create_workspace(const Json& identity,
                                  const std::vector<std::pair<std::string, std::string>>& members) {
  Transaction transaction(db_);
  const std::string now = next_time();
  Json data = identity;
  if (!data.contains("created_at")) data["created_at"] = now;
  data["updated_at"] = now;
  if (!data.contains("is_active")) data["is_active"] = true;
  Statement s =
      prepare(db_,
              "INSERT INTO workspaces (id, data, changed_at) VALUES (?1, ?2, ?3) "
              "ON CONFLICT (id) DO UPDATE SET data = excluded.data, changed_at = excluded.changed_at");
  bind_value(s, 1, text_member(identity, "id"));
  bind_value(s, 2, data.dump());
  bind_value(s, 3, now);
  step_done(db_, s);
  Statement member = prepare(
      db_,
      "INSERT OR REPLACE INTO members (workspace_id, account_id, role, is_default) VALUES (?1, ?2, ?3, "
      "NOT EXISTS (SELECT 1 FROM members WHERE account_id = ?2 AND is_default = 1 AND workspace_id <> ?1))");
  for (const auto& [account, role] : members) {
    bind_value(member, 1, text_member(identity, "id"));
    bind_value(member, 2, account);
    bind_value(member, 3, role);
    step_done(db_, member);
  }
  transaction.commit();
}

void CloudStore::put_rows(const std::string& workspace_id, const std::string& kind,
                          const std::vector<Json>& rows) {
  Transaction transaction(db_);
  const std::string now = next_time();
  Statement s =
      prepare(db_,
              "INSERT INTO rows (workspace_id, kind, id, data, changed_at, deleted, request) "
              "VALUES (?1, ?2, ?3, ?4, ?5, 0, NULL) ON CONFLICT (workspace_id, kind, id) DO UPDATE SET "
              "data = excluded.data, changed_at = excluded.changed_at, deleted = 0, request = NULL");
  Statement version =
      prepare(db_,
              "INSERT OR REPLACE INTO row_versions (workspace_id, kind, id, changed_at, data) "
              "VALUES (?1, ?2, ?3, ?4, ?5)");
  for (const Json& row : rows) {
    bind_value(s, 1, workspace_id);
    bind_value(s, 2, kind);
    bind_value(s, 3, text_member(row, "id"));
    bind_value(s, 4, row.dump());
    bind_value(s, 5, now);
    step_done(db_, s);
    bind_value(version, 1, workspace_id);
    bind_value(version, 2, kind);
    bind_value(version, 3, text_member(row, "id"));
    bind_value(version, 4, now);
    bind_value(version, 5, row.dump());
    step_done(db_, version);
  }
  transaction.commit();
}

std::vector<Json> CloudStore::live_rows(const std::string& workspace_id, const std::string& kind) {
  Statement s =
      prepare(db_, "SELECT data FROM rows WHERE workspace_id = ? AND kind = ? AND deleted = 0 ORDER BY id");
  bind_value(s, 1, workspace_id);
  bind_value(s, 2, kind);
  std::vector<Json> rows;
  while (sqlite3_step(s.get()) == SQLITE_ROW) rows.push_back(Json::parse(column_text(s, 0)));
  return rows;
}

bool CloudStore::has_rows() {
  Statement s = prepare(db_, "SELECT EXISTS (SELECT 1 FROM rows)");
  return sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_int(s.get(), 0) == 1;
}

Answer CloudStore::sync_text(const std::string& account_id, const std::string& body) {
  const Status limits = store::check_json_limits(body, store::JsonLimits{});
  if (!limits.ok()) return error_answer(413, "the request body is " + limits.error());
  Json request = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded()) return error_answer(400, "the request body is not JSON");
  return sync(account_id, request);
}

namespace {

// A row the service does not take, as the answer's `rejected` lists it.
Json rejection(const store::SyncedKind& kind, const std::string& id, const std::string& reason,
               const std::string& message) {
  return {{"kind", kind.key}, {"id", id}, {"reason", reason}, {"message", message}};
}

// The version of a row a desktop based its edit on: the latest one the service had at `synced_at`, or, when
// later, what the desktop itself sent in a request whose answer it missed (it holds that, not the merge).
std::optional<Json> base_version(sqlite3* db, const std::string& workspace_id, const std::string& kind,
                                 const std::string& id, const std::optional<std::string>& synced_at,
                                 const std::string& device) {
  Statement s =
      prepare(db,
              "SELECT CASE WHEN changed_at <= ?4 THEN data ELSE COALESCE(sent, data) END FROM row_versions "
              "WHERE workspace_id = ?1 AND kind = ?2 AND id = ?3 AND (changed_at <= ?4 OR device = ?5) "
              "ORDER BY changed_at DESC LIMIT 1");
  bind_value(s, 1, workspace_id);
  bind_value(s, 2, kind);
  bind_value(s, 3, id);
  bind_value(s, 4, synced_at);
  bind_value(s, 5, device.empty() ? std::optional<std::string>() : device);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  return Json::parse(column_text(s, 0));
}

}  // namespace

Answer CloudStore::sync(const std::string& account_id, const Json& request) {
  if (!request.is_object()) return error_answer(400, "the request body must be an object");
  const std::string workspace_id = text_member(request, "workspaceId");
  if (workspace_id.empty()) return error_answer(400, "workspaceId is required");
  std::optional<std::string> since;
  if (auto it = request.find("lastSyncedAt"); it != request.end() && !it->is_null()) {
    if (!it->is_string()) return error_answer(400, "lastSyncedAt must be a text or null");
    since = it->get<std::string>();
  }
  const auto changes = request.find("changes");
  if (changes == request.end() || !changes->is_object())
    return error_answer(400, "changes must be an object");
  for (const store::SyncedKind& kind : store::synced_kinds()) {
    auto rows = changes->find(kind.key);
    if (!kind.sent || rows == changes->end()) continue;
    if (!rows->is_array()) return error_answer(400, std::string("changes.") + kind.key + " must be an array");
    for (const Json& row : *rows) {
      if (!row.is_object() || text_member(row, "id").empty()) {
        return error_answer(400, std::string("every row of changes.") + kind.key + " needs a text id");
      }
    }
  }
  {
    Statement member = prepare(db_, "SELECT 1 FROM members WHERE workspace_id = ? AND account_id = ?");
    bind_value(member, 1, workspace_id);
    bind_value(member, 2, account_id);
    if (sqlite3_step(member.get()) != SQLITE_ROW) {
      return error_answer(403, "this account is not a member of workspace " + workspace_id);
    }
  }

  Transaction transaction(db_);
  const std::string timestamp = next_time();
  int64_t request_number = 1;
  {
    Statement read = prepare(db_, "SELECT value FROM meta WHERE key = 'requests'");
    if (sqlite3_step(read.get()) == SQLITE_ROW) request_number = std::stoll(column_text(read, 0)) + 1;
    Statement write = prepare(db_,
                              "INSERT INTO meta (key, value) VALUES ('requests', ?) "
                              "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    bind_value(write, 1, std::to_string(request_number));
    step_done(db_, write);
  }

  Statement stored =
      prepare(db_,
              "SELECT data, changed_at, deleted FROM rows WHERE workspace_id = ?1 AND kind = ?2 "
              "AND id = ?3");
  Statement elsewhere =
      prepare(db_,
              "SELECT 1 FROM rows WHERE kind = ?1 AND id = ?2 AND workspace_id <> ?3 AND NOT "
              "EXISTS (SELECT 1 FROM rows WHERE kind = ?1 AND id = ?2 AND workspace_id = ?3)");
  Statement number_holder =
      prepare(db_,
              "SELECT id FROM rows WHERE workspace_id = ?1 AND kind = 'invoices' AND "
              "deleted = 0 AND json_extract(data, '$.invoice_number') = ?2 AND id <> ?3");
  Statement upsert =
      prepare(db_,
              "INSERT INTO rows (workspace_id, kind, id, data, changed_at, deleted, request) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (workspace_id, kind, id) DO UPDATE SET "
              "data = excluded.data, changed_at = excluded.changed_at, deleted = excluded.deleted, "
              "request = excluded.request");
  Statement version =
      prepare(db_,
              "INSERT OR REPLACE INTO row_versions (workspace_id, kind, id, changed_at, data, device, "
              "sent) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  Statement writer =
      prepare(db_,
              "SELECT device FROM row_versions WHERE workspace_id = ?1 AND kind = ?2 AND id = ?3 "
              "ORDER BY changed_at DESC LIMIT 1");
  Statement loss =
      prepare(db_,
              "INSERT OR REPLACE INTO merge_losses (workspace_id, device, kind, id, columns, mine, "
              "theirs) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  const std::string device = text_member(request, "deviceId");
  auto last_writer = [&](Statement& s, const char* kind, const std::string& id) {
    bind_value(s, 1, workspace_id);
    bind_value(s, 2, std::string(kind));
    bind_value(s, 3, id);
    std::string found;
    if (sqlite3_step(s.get()) == SQLITE_ROW) found = column_text(s, 0);
    sqlite3_reset(s.get());
    return found;
  };
  Json rejected = Json::array();
  for (const store::SyncedKind& kind : store::synced_kinds()) {
    auto rows = changes->find(kind.key);
    if (!kind.sent || rows == changes->end()) continue;
    for (const Json& row : *rows) {
      if (auto problem = store::check_row(kind, row)) {
        rejected.push_back(
            rejection(kind, text_member(row, "id"), "invalid_row", "column " + problem->column));
        continue;
      }
      const std::string id = text_member(row, "id");
      const bool deleted = store::is_tombstone(row);
      // Every row belongs to the request's workspace: by its own workspace_id, or a line by its document.
      if (kind.in_workspace && text_member(row, "workspace_id") != workspace_id) {
        rejected.push_back(rejection(kind, id, "other_workspace", "workspace_id is not " + workspace_id));
        continue;
      }
      bool foreign = false;
      for (const auto& [key, member] :
           {std::pair<const char*, std::string>{kind.key, id},
            std::pair<const char*, std::string>{"invoices",
                                                kind.in_workspace ? "" : text_member(row, "invoice_id")}}) {
        if (member.empty()) continue;
        bind_value(elsewhere, 1, std::string(key));
        bind_value(elsewhere, 2, member);
        bind_value(elsewhere, 3, workspace_id);
        foreign = foreign || sqlite3_step(elsewhere.get()) == SQLITE_ROW;
        sqlite3_reset(elsewhere.get());
      }
      if (foreign) {
        rejected.push_back(rejection(kind, id, "other_workspace", "this row belongs to another workspace"));
        continue;
      }

      Json data = row;
      for (const char* column : store::kTrackingColumns) data.erase(column);
      const Json sent = data;
      const Json based_on = row.value("last_synced_at", Json());
      bind_value(stored, 1, workspace_id);
      bind_value(stored, 2, std::string(kind.key));
      bind_value(stored, 3, id);
      std::optional<Json> current;
      std::string changed_at;
      bool tombstone = false;
      if (sqlite3_step(stored.get()) == SQLITE_ROW) {
        current = Json::parse(column_text(stored, 0));
        changed_at = column_text(stored, 1);
        tombstone = sqlite3_column_int(stored.get(), 2) != 0;
      }
      sqlite3_reset(stored.get());
      const bool stale = current && (!based_on.is_string() || based_on.get<std::string>() < changed_at);
      bool send_back = false;

      if (tombstone && stale && !deleted) {
        // A desktop that missed the deletion must not bring the row back unseen.
        Json refusal = rejection(kind, id, "deleted_elsewhere", "deleted on another desktop");
        refusal["deletedAt"] = changed_at;
        rejected.push_back(refusal);
        continue;
      }
      if (deleted) {
        data = Json{{"id", id}, {"deleted_at", timestamp}};
        if (kind.in_workspace) data["workspace_id"] = workspace_id;
        if (!kind.in_workspace) data["invoice_id"] = text_member(row, "invoice_id");
      } else if (stale && !tombstone) {
        // Changed since the desktop's version: each column takes the side that changed it; a column changed
        // on both takes this later request's value, and the desktop whose value lost hears of it in its next
        // answer.
        const std::optional<Json> base = base_version(
            db_, workspace_id, kind.key, id,
            based_on.is_string() ? std::optional<std::string>(based_on.get<std::string>()) : std::nullopt,
            device);
        Json merged = data;
        Json clashed = Json::array();
        Json lost = Json::object();
        for (const store::SyncedColumn& column : kind.columns) {
          const Json mine = row.value(column.name, Json());
          const Json theirs = current->value(column.name, Json());
          const Json original = base ? base->value(column.name, Json()) : theirs;
          if (mine == original) {
            merged[column.name] = theirs;
          } else if (theirs != original && theirs != mine) {
            clashed.push_back(column.name);
            lost[column.name] = theirs;
          }
        }
        send_back = merged != data;
        data = std::move(merged);
        const std::string loser = last_writer(writer, kind.key, id);
        if (!clashed.empty() && !loser.empty() && loser != device) {
          bind_value(loss, 1, workspace_id);
          bind_value(loss, 2, loser);
          bind_value(loss, 3, std::string(kind.key));
          bind_value(loss, 4, id);
          bind_value(loss, 5, clashed.dump());
          bind_value(loss, 6, lost.dump());
          bind_value(loss, 7, data.dump());
          step_done(db_, loss);
        }
      }
      if (!deleted && std::string(kind.key) == "invoices") {
        const std::string number = text_member(data, "invoice_number");
        bind_value(number_holder, 1, workspace_id);
        bind_value(number_holder, 2, number);
        bind_value(number_holder, 3, id);
        const bool taken = sqlite3_step(number_holder.get()) == SQLITE_ROW;
        sqlite3_reset(number_holder.get());
        if (taken) {
          Json refusal = rejection(kind, id, "number_taken", number + " is already used in this workspace");
          refusal["number"] = number;
          rejected.push_back(refusal);
          continue;
        }
      }
      bind_value(upsert, 1, workspace_id);
      bind_value(upsert, 2, std::string(kind.key));
      bind_value(upsert, 3, id);
      bind_value(upsert, 4, data.dump());
      bind_value(upsert, 5, timestamp);
      sqlite3_bind_int(upsert.get(), 6, deleted ? 1 : 0);
      sqlite3_bind_int64(upsert.get(), 7, request_number);
      step_done(db_, upsert);
      bind_value(version, 1, workspace_id);
      bind_value(version, 2, std::string(kind.key));
      bind_value(version, 3, id);
      bind_value(version, 4, timestamp);
      bind_value(version, 5, data.dump());
      bind_value(version, 6, device.empty() ? std::optional<std::string>() : device);
      bind_value(version, 7, sent.dump());
      step_done(db_, version);
      // A merged row differs from what its desktop holds: it goes back to that desktop too.
      if (send_back) {
        Statement again =
            prepare(db_, "UPDATE rows SET request = NULL WHERE workspace_id = ?1 AND kind = ?2 AND id = ?3");
        bind_value(again, 1, workspace_id);
        bind_value(again, 2, std::string(kind.key));
        bind_value(again, 3, id);
        step_done(db_, again);
      }
    }
  }

  // The answer is written as text: stored rows are JSON already, and a first sync can carry thousands.
  // Deletions travel too, except to a desktop's first run, which has nothing to remove. A large answer
  // comes in pages of about kPageBytes; the cursor "kind|changed_at|rowid" names the last row given.
  size_t cursor_kind = 0;
  std::optional<std::string> cursor_time;
  int64_t cursor_row = 0;
  if (const std::string cursor = text_member(request, "cursor"); !cursor.empty()) {
    const size_t first_bar = cursor.find('|'), last_bar = cursor.rfind('|');
    if (first_bar == std::string::npos || first_bar == last_bar)
      return error_answer(400, "cursor is not valid");
    cursor_kind = std::strtoull(cursor.c_str(), nullptr, 10);
    cursor_time = cursor.substr(first_bar + 1, last_bar - first_bar - 1);
    cursor_row = std::strtoll(cursor.c_str() + last_bar + 1, nullptr, 10);
  }
  std::string body = "{\"timestamp\":" + Json(timestamp).dump() + ",\"serverChanges\":{";
  Statement changed = prepare(
      db_,
      "SELECT data, changed_at, rowid FROM rows WHERE workspace_id = ?1 AND kind = ?2 "
      "AND (deleted = 0 OR ?3 IS NOT NULL) AND (?3 IS NULL OR changed_at > ?3) AND request IS NOT ?4 "
      "AND (?5 IS NULL OR changed_at > ?5 OR (changed_at = ?5 AND rowid > ?6)) ORDER BY changed_at, rowid");
  bool first_kind = true;
  std::string next_cursor;
  const auto& kinds = store::synced_kinds();
  for (size_t k = 0; k < kinds.size(); ++k) {
    const store::SyncedKind& kind = kinds[k];
    if (!kind.sent) continue;
    body += std::string(first_kind ? "" : ",") + "\"" + kind.key + "\":[";
    first_kind = false;
    if (k < cursor_kind || !next_cursor.empty()) {
      body += ']';
      continue;
    }
    bind_value(changed, 1, workspace_id);
    bind_value(changed, 2, std::string(kind.key));
    bind_value(changed, 3, since);
    sqlite3_bind_int64(changed.get(), 4, request_number);
    bind_value(changed, 5, k == cursor_kind ? cursor_time : std::nullopt);
    sqlite3_bind_int64(changed.get(), 6, cursor_row);
    bool first_row = true;
    while (sqlite3_step(changed.get()) == SQLITE_ROW) {
      if (!first_row) body += ',';
      first_row = false;
      body.append(reinterpret_cast<const char*>(sqlite3_column_text(changed.get(), 0)),
                  sqlite3_column_bytes(changed.get(), 0));
      if (body.size() > page_bytes_) {
        next_cursor = std::to_string(k) + "|" + column_text(changed, 1) + "|" +
                      std::to_string(sqlite3_column_int64(changed.get(), 2));
        break;
      }
    }
    sqlite3_reset(changed.get());
    body += ']';
  }

  Statement users =
      prepare(db_,
              "SELECT a.id, a.name, a.email, a.image, a.created_at, a.updated_at FROM accounts a "
              "JOIN members m ON m.account_id = a.id WHERE m.workspace_id = ?1 "
              "AND (?2 IS NULL OR a.changed_at > ?2) ORDER BY a.rowid");
  bind_value(users, 1, workspace_id);
  bind_value(users, 2, since);
  Json user_rows = Json::array();
  while (sqlite3_step(users.get()) == SQLITE_ROW) {
    user_rows.push_back(
        {{"id", column_text(users, 0)},
         {"name", column_text(users, 1)},
         {"email", column_text(users, 2)},
         {"image", sqlite3_column_type(users.get(), 3) == SQLITE_NULL ? Json() : Json(column_text(users, 3))},
         {"created_at", column_text(users, 4)},
         {"updated_at", column_text(users, 5)}});
  }
  body += ",\"users\":" + user_rows.dump();

  Statement workspace =
      prepare(db_, "SELECT data FROM workspaces WHERE id = ?1 AND (?2 IS NULL OR changed_at > ?2)");
  bind_value(workspace, 1, workspace_id);
  bind_value(workspace, 2, since);
  body += ",\"workspaces\":[";
  if (sqlite3_step(workspace.get()) == SQLITE_ROW) body += column_text(workspace, 0);
  body += "]}";
  // What this desktop lost in merges since its last request.
  Json losses = Json::array();
  if (!device.empty()) {
    Statement lost = prepare(db_,
                             "DELETE FROM merge_losses WHERE workspace_id = ?1 AND device = ?2 "
                             "RETURNING kind, id, columns, mine, theirs");
    bind_value(lost, 1, workspace_id);
    bind_value(lost, 2, device);
    while (sqlite3_step(lost.get()) == SQLITE_ROW) {
      losses.push_back({{"kind", column_text(lost, 0)},
                        {"id", column_text(lost, 1)},
                        {"columns", Json::parse(column_text(lost, 2))},
                        {"mine", Json::parse(column_text(lost, 3))},
                        {"theirs", Json::parse(column_text(lost, 4))}});
    }
  }
  body += ",\"rejected\":" + rejected.dump() + ",\"conflicts\":" + losses.dump();
  if (!next_cursor.empty()) body += ",\"more\":true,\"cursor\":" + Json(next_cursor).dump();
  body += "}";
  transaction.commit();
  return {200, std::move(body)};
}

}  // namespace zellivant::cloud
