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

#include "store/connection.h"
#include "store/json_limits.h"
#include "store/statement.h"
#include "store/synced_kinds.h"
#include "store/time_stamp.h"

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;
using store::has_row;
using store::must;
using store::must_prepare;
using store::Statement;
using store::Transaction;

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
void upgrade_auth_tables(sqlite3* db) {
  auto lacks = [db](const char* table, const char* column) {
    Statement s =
        must_prepare(db,
                     "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1) "
                     "AND NOT EXISTS (SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2)");
    s.bind(1, table).bind(2, column);
    return has_row(s) && s.integer(0) == 1;
  };
  std::string sql;
  if (lacks("sign_ins", "hash")) sql += "DROP TABLE sign_ins;";
  if (lacks("access_tokens", "last_used_ms")) {
    sql +=
        "ALTER TABLE access_tokens ADD COLUMN last_used_ms INTEGER NOT NULL DEFAULT 0;"
        "UPDATE access_tokens SET last_used_ms = " +
        std::to_string(store::unix_ms_now()) + ";";
  }
  if (lacks("accounts", "password")) sql += "ALTER TABLE accounts ADD COLUMN password TEXT;";
  must(store::exec(db, sql.c_str()));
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

Result<std::unique_ptr<CloudStore>> CloudStore::open(const std::filesystem::path& file) {
  using Answer = Result<std::unique_ptr<CloudStore>>;
  const Status private_files = make_private(file);
  if (!private_files.ok()) return Answer::failure(private_files.error());
  // The schema is the service's own, never a file from elsewhere, and its index of document numbers reads
  // them with json_extract(), which SQLite refuses in a schema it does not trust.
  Result<std::unique_ptr<store::Connection>> connection =
      store::Connection::open(file, store::Connection::Schema::kOwn);
  if (!connection.ok()) return connection.failure();
  sqlite3* db = connection.value()->handle();
  try {
    // FULL: a synchronisation the service has acknowledged survives a power failure, not only a crash.
    must(store::exec(db, "PRAGMA synchronous = FULL;"));
    upgrade_auth_tables(db);
    must(store::exec(db, kSchema));
  } catch (const store::DatabaseError& failure) {
    return failure.failure();
  }
  return std::unique_ptr<CloudStore>(new CloudStore(std::move(connection).value()));
}

CloudStore::CloudStore(std::unique_ptr<store::Connection> connection)
    : connection_(std::move(connection)), db_(connection_->handle()) {}

CloudStore::~CloudStore() = default;

// Every change gets a time strictly after the previous one, so "changed since" never misses a row that
// shared a millisecond with the watermark.
std::string CloudStore::next_time() {
  Statement read = must_prepare(db_, "SELECT value FROM meta WHERE key = 'clock'");
  int64_t last = 0;
  if (has_row(read)) last = std::stoll(read.text(0));
  const int64_t next = std::max(store::unix_ms_now(), last + 1);
  Statement write = must_prepare(db_,
                                 "INSERT INTO meta (key, value) VALUES ('clock', ?) "
                                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  write.bind(1, std::to_string(next));
  must(write.run());
  return store::iso_time(next);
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
  Statement s = must_prepare(db_, "SELECT id, name, email, image FROM accounts ORDER BY rowid");
  std::vector<Account> result;
  while (has_row(s)) {
    result.push_back({s.text(0), s.text(1), s.text(2), s.text(3)});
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
    Transaction transaction = must(Transaction::begin(db_));
    const std::string now = next_time();
    Statement s =
        must_prepare(db_,
                     "INSERT INTO accounts (id, name, email, image, created_at, updated_at, changed_at) "
                     "VALUES (?1, ?2, ?3, NULL, ?4, ?4, ?4)");
    s.bind(1, id);
    s.bind(2, name);
    s.bind(3, email);
    s.bind(4, now);
    must(s.run());
    must(transaction.commit());
  }
  if (!personal_workspace) return {id, name, email, ""};
  const std::string workspace = "ws-" + id.substr(5);
  create_workspace({{"id", workspace}, {"name", name.empty() ? email : name}, {"type", "PERSONAL"}},
                   {{id, "OWNER"}});
  return {id, name, email, ""};
}

void CloudStore::create_workspace(const Json& identity,
                                  const std::vector<std::pair<std::string, std::string>>& members) {
  Transaction transaction = must(Transaction::begin(db_));
  const std::string now = next_time();
  Json data = identity;
  if (!data.contains("created_at")) data["created_at"] = now;
  data["updated_at"] = now;
  if (!data.contains("is_active")) data["is_active"] = true;
  Statement s =
      must_prepare(db_,
                   "INSERT INTO workspaces (id, data, changed_at) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (id) DO UPDATE SET data = excluded.data, changed_at = excluded.changed_at");
  s.bind(1, text_member(identity, "id"));
  s.bind(2, data.dump());
  s.bind(3, now);
  must(s.run());
  Statement member = must_prepare(
      db_,
      "INSERT OR REPLACE INTO members (workspace_id, account_id, role, is_default) VALUES (?1, ?2, ?3, "
      "NOT EXISTS (SELECT 1 FROM members WHERE account_id = ?2 AND is_default = 1 AND workspace_id <> ?1))");
  for (const auto& [account, role] : members) {
    member.bind(1, text_member(identity, "id"));
    member.bind(2, account);
    member.bind(3, role);
    must(member.run());
  }
  must(transaction.commit());
}

void CloudStore::put_rows(const std::string& workspace_id, const std::string& kind,
                          const std::vector<Json>& rows) {
  Transaction transaction = must(Transaction::begin(db_));
  const std::string now = next_time();
  Statement s =
      must_prepare(db_,
                   "INSERT INTO rows (workspace_id, kind, id, data, changed_at, deleted, request) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, 0, NULL) ON CONFLICT (workspace_id, kind, id) DO UPDATE SET "
                   "data = excluded.data, changed_at = excluded.changed_at, deleted = 0, request = NULL");
  Statement version =
      must_prepare(db_,
                   "INSERT OR REPLACE INTO row_versions (workspace_id, kind, id, changed_at, data) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)");
  for (const Json& row : rows) {
    s.bind(1, workspace_id);
    s.bind(2, kind);
    s.bind(3, text_member(row, "id"));
    s.bind(4, row.dump());
    s.bind(5, now);
    must(s.run());
    version.bind(1, workspace_id);
    version.bind(2, kind);
    version.bind(3, text_member(row, "id"));
    version.bind(4, now);
    version.bind(5, row.dump());
    must(version.run());
  }
  must(transaction.commit());
}

std::vector<Json> CloudStore::live_rows(const std::string& workspace_id, const std::string& kind) {
  Statement s = must_prepare(
      db_, "SELECT data FROM rows WHERE workspace_id = ? AND kind = ? AND deleted = 0 ORDER BY id");
  s.bind(1, workspace_id);
  s.bind(2, kind);
  std::vector<Json> rows;
  while (has_row(s)) rows.push_back(Json::parse(s.text(0)));
  return rows;
}

bool CloudStore::has_rows() {
  Statement s = must_prepare(db_, "SELECT EXISTS (SELECT 1 FROM rows)");
  return has_row(s) && s.integer(0) == 1;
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
  Statement s = must_prepare(
      db,
      "SELECT CASE WHEN changed_at <= ?4 THEN data ELSE COALESCE(sent, data) END FROM row_versions "
      "WHERE workspace_id = ?1 AND kind = ?2 AND id = ?3 AND (changed_at <= ?4 OR device = ?5) "
      "ORDER BY changed_at DESC LIMIT 1");
  s.bind(1, workspace_id);
  s.bind(2, kind);
  s.bind(3, id);
  s.bind(4, synced_at);
  s.bind(5, device.empty() ? std::optional<std::string>() : device);
  if (!has_row(s)) return std::nullopt;
  return Json::parse(s.text(0));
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
    Statement member = must_prepare(db_, "SELECT 1 FROM members WHERE workspace_id = ? AND account_id = ?");
    member.bind(1, workspace_id);
    member.bind(2, account_id);
    if (!has_row(member)) {
      return error_answer(403, "this account is not a member of workspace " + workspace_id);
    }
  }

  Transaction transaction = must(Transaction::begin(db_));
  const std::string timestamp = next_time();
  int64_t request_number = 1;
  {
    Statement read = must_prepare(db_, "SELECT value FROM meta WHERE key = 'requests'");
    if (has_row(read)) request_number = std::stoll(read.text(0)) + 1;
    Statement write = must_prepare(db_,
                                   "INSERT INTO meta (key, value) VALUES ('requests', ?) "
                                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    write.bind(1, std::to_string(request_number));
    must(write.run());
  }

  Statement stored =
      must_prepare(db_,
                   "SELECT data, changed_at, deleted FROM rows WHERE workspace_id = ?1 AND kind = ?2 "
                   "AND id = ?3");
  Statement elsewhere =
      must_prepare(db_,
                   "SELECT 1 FROM rows WHERE kind = ?1 AND id = ?2 AND workspace_id <> ?3 AND NOT "
                   "EXISTS (SELECT 1 FROM rows WHERE kind = ?1 AND id = ?2 AND workspace_id = ?3)");
  Statement number_holder =
      must_prepare(db_,
                   "SELECT id FROM rows WHERE workspace_id = ?1 AND kind = 'invoices' AND "
                   "deleted = 0 AND json_extract(data, '$.invoice_number') = ?2 AND id <> ?3");
  Statement upsert =
      must_prepare(db_,
                   "INSERT INTO rows (workspace_id, kind, id, data, changed_at, deleted, request) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (workspace_id, kind, id) DO UPDATE SET "
                   "data = excluded.data, changed_at = excluded.changed_at, deleted = excluded.deleted, "
                   "request = excluded.request");
  Statement version =
      must_prepare(db_,
                   "INSERT OR REPLACE INTO row_versions (workspace_id, kind, id, changed_at, data, device, "
                   "sent) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  Statement writer =
      must_prepare(db_,
                   "SELECT device FROM row_versions WHERE workspace_id = ?1 AND kind = ?2 AND id = ?3 "
                   "ORDER BY changed_at DESC LIMIT 1");
  Statement loss =
      must_prepare(db_,
                   "INSERT OR REPLACE INTO merge_losses (workspace_id, device, kind, id, columns, mine, "
                   "theirs) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  const std::string device = text_member(request, "deviceId");
  auto last_writer = [&](Statement& s, const char* kind, const std::string& id) {
    s.bind(1, workspace_id);
    s.bind(2, std::string(kind));
    s.bind(3, id);
    std::string found;
    if (has_row(s)) found = s.text(0);
    s.reset();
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
        elsewhere.bind(1, std::string(key));
        elsewhere.bind(2, member);
        elsewhere.bind(3, workspace_id);
        foreign = foreign || has_row(elsewhere);
        elsewhere.reset();
      }
      if (foreign) {
        rejected.push_back(rejection(kind, id, "other_workspace", "this row belongs to another workspace"));
        continue;
      }

      Json data = row;
      for (const char* column : store::kTrackingColumns) data.erase(column);
      const Json sent = data;
      const Json based_on = row.value("last_synced_at", Json());
      stored.bind(1, workspace_id);
      stored.bind(2, std::string(kind.key));
      stored.bind(3, id);
      std::optional<Json> current;
      std::string changed_at;
      bool tombstone = false;
      if (has_row(stored)) {
        current = Json::parse(stored.text(0));
        changed_at = stored.text(1);
        tombstone = stored.integer(2) != 0;
      }
      stored.reset();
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
          loss.bind(1, workspace_id);
          loss.bind(2, loser);
          loss.bind(3, std::string(kind.key));
          loss.bind(4, id);
          loss.bind(5, clashed.dump());
          loss.bind(6, lost.dump());
          loss.bind(7, data.dump());
          must(loss.run());
        }
      }
      if (!deleted && std::string(kind.key) == "invoices") {
        const std::string number = text_member(data, "invoice_number");
        number_holder.bind(1, workspace_id);
        number_holder.bind(2, number);
        number_holder.bind(3, id);
        const bool taken = has_row(number_holder);
        number_holder.reset();
        if (taken) {
          Json refusal = rejection(kind, id, "number_taken", number + " is already used in this workspace");
          refusal["number"] = number;
          rejected.push_back(refusal);
          continue;
        }
      }
      upsert.bind(1, workspace_id);
      upsert.bind(2, std::string(kind.key));
      upsert.bind(3, id);
      upsert.bind(4, data.dump());
      upsert.bind(5, timestamp);
      upsert.bind(6, deleted ? 1 : 0);
      upsert.bind(7, request_number);
      must(upsert.run());
      version.bind(1, workspace_id);
      version.bind(2, std::string(kind.key));
      version.bind(3, id);
      version.bind(4, timestamp);
      version.bind(5, data.dump());
      version.bind(6, device.empty() ? std::optional<std::string>() : device);
      version.bind(7, sent.dump());
      must(version.run());
      // A merged row differs from what its desktop holds: it goes back to that desktop too.
      if (send_back) {
        Statement again = must_prepare(
            db_, "UPDATE rows SET request = NULL WHERE workspace_id = ?1 AND kind = ?2 AND id = ?3");
        again.bind(1, workspace_id);
        again.bind(2, std::string(kind.key));
        again.bind(3, id);
        must(again.run());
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
  Statement changed = must_prepare(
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
    changed.bind(1, workspace_id);
    changed.bind(2, std::string(kind.key));
    changed.bind(3, since);
    changed.bind(4, request_number);
    changed.bind(5, k == cursor_kind ? cursor_time : std::nullopt);
    changed.bind(6, cursor_row);
    bool first_row = true;
    while (has_row(changed)) {
      if (!first_row) body += ',';
      first_row = false;
      body += changed.text(0);
      if (body.size() > page_bytes_) {
        next_cursor = std::to_string(k) + "|" + changed.text(1) + "|" + std::to_string(changed.integer(2));
        break;
      }
    }
    changed.reset();
    body += ']';
  }

  Statement users =
      must_prepare(db_,
                   "SELECT a.id, a.name, a.email, a.image, a.created_at, a.updated_at FROM accounts a "
                   "JOIN members m ON m.account_id = a.id WHERE m.workspace_id = ?1 "
                   "AND (?2 IS NULL OR a.changed_at > ?2) ORDER BY a.rowid");
  users.bind(1, workspace_id);
  users.bind(2, since);
  Json user_rows = Json::array();
  while (has_row(users)) {
    user_rows.push_back({{"id", users.text(0)},
                         {"name", users.text(1)},
                         {"email", users.text(2)},
                         {"image", users.is_null(3) ? Json() : Json(users.text(3))},
                         {"created_at", users.text(4)},
                         {"updated_at", users.text(5)}});
  }
  body += ",\"users\":" + user_rows.dump();

  Statement workspace =
      must_prepare(db_, "SELECT data FROM workspaces WHERE id = ?1 AND (?2 IS NULL OR changed_at > ?2)");
  workspace.bind(1, workspace_id);
  workspace.bind(2, since);
  body += ",\"workspaces\":[";
  if (has_row(workspace)) body += workspace.text(0);
  body += "]}";
  // What this desktop lost in merges since its last request.
  Json losses = Json::array();
  if (!device.empty()) {
    Statement lost = must_prepare(db_,
                                  "DELETE FROM merge_losses WHERE workspace_id = ?1 AND device = ?2 "
                                  "RETURNING kind, id, columns, mine, theirs");
    lost.bind(1, workspace_id);
    lost.bind(2, device);
    while (has_row(lost)) {
      losses.push_back({{"kind", lost.text(0)},
                        {"id", lost.text(1)},
                        {"columns", Json::parse(lost.text(2))},
                        {"mine", Json::parse(lost.text(3))},
                        {"theirs", Json::parse(lost.text(4))}});
    }
  }
  body += ",\"rejected\":" + rejected.dump() + ",\"conflicts\":" + losses.dump();
  if (!next_cursor.empty()) body += ",\"more\":true,\"cursor\":" + Json(next_cursor).dump();
  body += "}";
  must(transaction.commit());
  return {200, std::move(body)};
}

}  // namespace zellivant::cloud
