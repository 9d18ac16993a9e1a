/*
 * Keeps accounts, workspaces and synchronised rows in one SQLite database and answers the
 * desktops' requests from it. sync_text bounds and parses a request; sync checks it and then, in
 * one transaction, takes a time and a request number, has RowIntake merge the sent rows, and
 * writes the answer from what changed since the desktop's watermark. The meta table holds both
 * counters. Storing a row also leaves a copy in row_versions, from which later merges find their
 * common base. Opening a store upgrades old tables before it applies the schema.
 */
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

// Runs at every opening, so each statement must be harmless when its object exists. In rows,
// request is the number of the request that stored the row, or null when the row is to go to every
// desktop. row_versions has changed_at in its key and so keeps a row's history, while merge_losses
// keeps one note per device and row.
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

// A missing member and one of another type both read as empty text, so callers that need an id
// only have to test for empty.
std::string text_member(const Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// dump() quotes and escapes the message, so one that repeats text from the request still gives
// valid JSON.
Answer error_answer(unsigned status, const std::string& message) {
  return {status, Json{{"error", message}}.dump()};
}

// Stores made before sign-ins were kept hashed with an expiry: their pending sign-ins are dropped (they
// last minutes anyway), their access tokens start their 30 days now, their accounts have no password yet.
void upgrade_auth_tables(sqlite3* db) {
  // True only when the table exists and the column does not. A new database has no tables yet, so
  // nothing is upgraded there and kSchema creates the current form.
  auto lacks = [db](const char* table, const char* column) {
    Statement s =
        must_prepare(db,
                     "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1) "
                     "AND NOT EXISTS (SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2)");
    s.bind(1, table).bind(2, column);
    return has_row(s) && s.integer(0) == 1;
  };
  std::string sql;
  // The table is only dropped here; open applies kSchema afterwards, which creates it again with
  // the hash column. The order of the two calls matters for this.
  if (lacks("sign_ins", "hash")) sql += "DROP TABLE sign_ins;";
  if (lacks("access_tokens", "last_used_ms")) {
    // SQLite adds a NOT NULL column only with a default that is not null, so existing tokens get 0
    // first and the current time from the UPDATE.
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
  // A bare name such as cloud.db has no parent to create or restrict. Made absolute, it has the
  // current directory as its parent, and that directory is then restricted.
  if (!file.has_parent_path()) return make_private(std::filesystem::absolute(file));
  std::filesystem::create_directories(file.parent_path(), failure);
  if (failure)
    return Status::failure("cannot create " + file.parent_path().string() + ": " + failure.message());
  // This applies to an existing directory too, so it should hold nothing that other users need to
  // reach.
  if (::chmod(file.parent_path().c_str(), 0700) != 0) {
    return Status::failure("cannot restrict " + file.parent_path().string() + ": " + g_strerror(errno));
  }
  // Done before SQLite opens the file, so a new one has mode 0600 from the start. The mode given
  // to open() counts only for a new file; fchmod also narrows one that was already there.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Status::failure("cannot create " + file.string() + ": " + g_strerror(errno));
  const bool restricted = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!restricted) return Status::failure("cannot restrict " + file.string() + ": " + g_strerror(errno));
  // Journal files left by an earlier run may still have a wider mode. They are often absent, so
  // the result of chmod is not looked at.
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
  // A DatabaseError from the set-up statements becomes a failed Result, so callers handle it in
  // the same way as a file that cannot be opened.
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

// db_ is borrowed from connection_ and valid only while that lives. It is read through the member
// because the parameter has been moved from.
CloudStore::CloudStore(std::unique_ptr<store::Connection> connection)
    : connection_(std::move(connection)), db_(connection_->handle()) {}

// Defined here, where store::Connection is a complete type, as destroying the unique_ptr requires.
CloudStore::~CloudStore() = default;

// Every change gets a time strictly after the previous one, so "changed since" never misses a row that
// shared a millisecond with the watermark.
std::string CloudStore::next_time() {
  // The clock is read and stored by separate statements, so callers hold a transaction around this
  // call. Without one, two writers could take the same time.
  Statement read = must_prepare(db_, "SELECT value FROM meta WHERE key = 'clock'");
  int64_t last = 0;
  if (has_row(read)) last = std::stoll(read.text(0));
  // With a stored clock of 5000, a wall clock of 5000, or of 4200 after being set back, gives
  // 5001; a wall clock of 6000 gives 6000.
  const int64_t next = std::max(store::unix_ms_now(), last + 1);
  Statement write = must_prepare(db_,
                                 "INSERT INTO meta (key, value) VALUES ('clock', ?) "
                                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  write.bind(1, std::to_string(next));
  must(write.run());
  // The queries and RowIntake compare these times as text, so their format must sort in the order
  // of time.
  return store::iso_time(next);
}

// Turns 32 random bytes into 64 hexadecimal digits, the high half of each byte first: 0xa7 gives
// "a7". It throws when the random source cannot be read in full.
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

// Ignores the case of ASCII letters, which the UNIQUE constraint on email does not: Ali@x and
// ali@x would be two rows to SQLite but are one account here. It reads the accounts in rowid order
// and returns the first match.
std::optional<Account> CloudStore::account_by_email(const std::string& email) {
  for (auto& account : accounts()) {
    if (g_ascii_strcasecmp(account.email.c_str(), email.c_str()) == 0) return account;
  }
  return std::nullopt;
}

// Can be called again for the same email: the account then comes back as stored, the given name is
// ignored and no workspace is added.
Account CloudStore::create_account(const std::string& name, const std::string& email,
                                   bool personal_workspace) {
  if (auto existing = account_by_email(email)) return *existing;
  const std::string id = "user-" + new_secret().substr(0, 12);
  {
    // The enclosing block ends this transaction before create_workspace begins its own on the same
    // connection, as SQLite does not nest BEGIN.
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
  // Drops the five characters of "user-", so user-0123456789ab gets the workspace ws-0123456789ab.
  const std::string workspace = "ws-" + id.substr(5);
  create_workspace({{"id", workspace}, {"name", name.empty() ? email : name}, {"type", "PERSONAL"}},
                   {{id, "OWNER"}});
  return {id, name, email, ""};
}

// Creates a workspace or overwrites its identity, and adds members. A conflict replaces the whole
// data text, so a repeated call must pass every field to keep, created_at included, or it is dated
// now. Members not in the list stay members.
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
  // A membership becomes the account's default unless the account already has a default in another
  // workspace. Leaving ?1 out of that test lets a repeated call for the same workspace keep the
  // flag.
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

// Stores rows as the service's own change: no check, no merge, and a deleted row becomes live
// again. All rows of one call share one time, which is why the paging cursor needs a rowid beside
// it. The null request means no desktop counts as the sender, so none is left out when the rows
// are given.
void CloudStore::put_rows(const std::string& workspace_id, const std::string& kind,
                          const std::vector<Json>& rows) {
  Transaction transaction = must(Transaction::begin(db_));
  const std::string now = next_time();
  // DO UPDATE keeps the row's rowid, whereas INSERT OR REPLACE would delete the row and insert it
  // under a new one. Cursors refer to rows by rowid.
  Statement s =
      must_prepare(db_,
                   "INSERT INTO rows (workspace_id, kind, id, data, changed_at, deleted, request) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, 0, NULL) ON CONFLICT (workspace_id, kind, id) DO UPDATE SET "
                   "data = excluded.data, changed_at = excluded.changed_at, deleted = 0, request = NULL");
  // device and sent stay null here, so base_version falls back on data for these versions.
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

// Ids sort as text, so prod-10 comes before prod-2. The whole kind is parsed into memory at once.
std::vector<Json> CloudStore::live_rows(const std::string& workspace_id, const std::string& kind) {
  Statement s = must_prepare(
      db_, "SELECT data FROM rows WHERE workspace_id = ? AND kind = ? AND deleted = 0 ORDER BY id");
  s.bind(1, workspace_id);
  s.bind(2, kind);
  std::vector<Json> rows;
  while (has_row(s)) rows.push_back(Json::parse(s.text(0)));
  return rows;
}

// Tombstones count as well: a store whose rows are all deleted still answers true.
bool CloudStore::has_rows() {
  Statement s = must_prepare(db_, "SELECT EXISTS (SELECT 1 FROM rows)");
  return has_row(s) && s.integer(0) == 1;
}

// The limits are checked on the raw text, so a request beyond them is refused before the parser
// builds anything from it.
Answer CloudStore::sync_text(const std::string& account_id, const std::string& body) {
  const Status limits = store::check_json_limits(body, store::JsonLimits{});
  if (!limits.ok()) return error_answer(413, "the request body is " + limits.error());
  // With exceptions off, a syntax error gives a discarded value, which becomes a 400 answer
  // instead of an exception.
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
  // Take versions at 10:00 and 10:05 and a desktop synchronised at 10:02. If another device wrote
  // the second, the base is the data of 10:00. If this device wrote it and missed the answer, the
  // base is what it sent at 10:05.
  Statement s = must_prepare(
      db,
      "SELECT CASE WHEN changed_at <= ?4 THEN data ELSE COALESCE(sent, data) END FROM row_versions "
      "WHERE workspace_id = ?1 AND kind = ?2 AND id = ?3 AND (changed_at <= ?4 OR device = ?5) "
      "ORDER BY changed_at DESC LIMIT 1");
  s.bind(1, workspace_id).bind(2, kind).bind(3, id).bind(4, synced_at);
  // In SQL a null device equals nothing, so an unnamed desktop finds only versions up to
  // synced_at. A null synced_at likewise leaves only the device's own versions.
  s.bind(5, device.empty() ? std::optional<std::string>() : device);
  if (!has_row(s)) return std::nullopt;
  return Json::parse(s.text(0));
}

// What a request to /api/sync asks, once checked.
struct SyncRequest {
  std::string workspace_id;
  std::optional<std::string> since;  // the desktop's watermark
  // Points into the request body, which must therefore outlive this object.
  const Json* changes = nullptr;
  std::string device;
  // The page to answer: from the kind at `cursor_kind`, after the row (`cursor_time`, `cursor_row`) given
  // last; no time: from the kind's start.
  size_t cursor_kind = 0;
  std::optional<std::string> cursor_time;
  // Separates rows that share cursor_time; it has no effect when there is no time.
  int64_t cursor_row = 0;
};

// Checks `body` and the account's membership: the refusal to answer, or nullopt with `request` filled.
std::optional<Answer> read_sync_request(sqlite3* db, const std::string& account_id, const Json& body,
                                        SyncRequest* request) {
  // All of this runs before sync begins its transaction, so a refused request stores nothing and
  // uses up neither a time nor a request number.
  if (!body.is_object()) return error_answer(400, "the request body must be an object");
  request->workspace_id = text_member(body, "workspaceId");
  if (request->workspace_id.empty()) return error_answer(400, "workspaceId is required");
  // An absent and a null lastSyncedAt mean the same, a first run, for which every live row counts
  // as changed.
  if (auto it = body.find("lastSyncedAt"); it != body.end() && !it->is_null()) {
    if (!it->is_string()) return error_answer(400, "lastSyncedAt must be a text or null");
    request->since = it->get<std::string>();
  }
  const auto changes = body.find("changes");
  if (changes == body.end() || !changes->is_object()) return error_answer(400, "changes must be an object");
  request->changes = &*changes;
  for (const store::SyncedKind& kind : store::synced_kinds()) {
    auto rows = changes->find(kind.key);
    // Kinds that desktops do not send are passed over, as in take_all. The two conditions must
    // stay alike, because take_all iterates over the rows without checking again that they are an
    // array of objects.
    if (!kind.sent || rows == changes->end()) continue;
    if (!rows->is_array()) return error_answer(400, std::string("changes.") + kind.key + " must be an array");
    for (const Json& row : *rows) {
      // One row without an id refuses the whole request, because a refusal of a single row names
      // it by its id. Later checks refuse only the row concerned.
      if (!row.is_object() || text_member(row, "id").empty()) {
        return error_answer(400, std::string("every row of changes.") + kind.key + " needs a text id");
      }
    }
  }
  Statement member = must_prepare(db, "SELECT 1 FROM members WHERE workspace_id = ? AND account_id = ?");
  if (!has_row(member.bind(1, request->workspace_id).bind(2, account_id)))
    return error_answer(403, "this account is not a member of workspace " + request->workspace_id);
  request->device = text_member(body, "deviceId");
  // The cursor "kind|changed_at|rowid" names the last row a page gave.
  if (const std::string cursor = text_member(body, "cursor"); !cursor.empty()) {
    // From "3|T|42" come the kind index 3, the time T and the rowid 42. A cursor with fewer than
    // two bars is refused. An index beyond the last kind is accepted and gives a page of empty
    // lists.
    const size_t first_bar = cursor.find('|'), last_bar = cursor.rfind('|');
    if (first_bar == std::string::npos || first_bar == last_bar)
      return error_answer(400, "cursor is not valid");
    request->cursor_kind = std::strtoull(cursor.c_str(), nullptr, 10);
    request->cursor_time = cursor.substr(first_bar + 1, last_bar - first_bar - 1);
    request->cursor_row = std::strtoll(cursor.c_str() + last_bar + 1, nullptr, 10);
  }
  return std::nullopt;
}

// The number of this request, one more than the last one's: rows it stores are not sent back to it.
int64_t next_request_number(sqlite3* db) {
  // The first request gets number 1. Like the clock, the number is read and stored in separate
  // steps, so this belongs inside the transaction that stores the rows.
  Statement read = must_prepare(db, "SELECT value FROM meta WHERE key = 'requests'");
  const int64_t number = has_row(read) ? std::stoll(read.text(0)) + 1 : 1;
  must(must_prepare(db,
                    "INSERT INTO meta (key, value) VALUES ('requests', ?) "
                    "ON CONFLICT (key) DO UPDATE SET value = excluded.value")
           .bind(1, std::to_string(number))
           .run());
  return number;
}

// Takes the rows a request sent into its workspace, inside the caller's transaction: each checked,
// merged with what changed since the desktop's version, stamped with the request's time and number.
class RowIntake {
 public:
  // Keeps a reference to the request and must not outlive it. The caller's transaction must
  // already be open, since no method here begins or commits one.
  RowIntake(sqlite3* db, const SyncRequest& request, std::string timestamp, int64_t request_number)
      : db_(db), request_(request), timestamp_(std::move(timestamp)), request_number_(request_number) {}

  // Takes every sent row; answers the refused ones, as the answer's `rejected` lists them.
  Json take_all() {
    // A refused row does not stop the others, and the request as a whole is still answered with
    // 200. Rows are taken one after another, so a later one is checked against what an earlier one
    // has just stored.
    Json rejected = Json::array();
    for (const store::SyncedKind& kind : store::synced_kinds()) {
      auto rows = request_.changes->find(kind.key);
      if (!kind.sent || rows == request_.changes->end()) continue;
      for (const Json& row : *rows) {
        if (std::optional<Json> refusal = take(kind, row)) rejected.push_back(std::move(*refusal));
      }
    }
    return rejected;
  }

 private:
  // What the service holds of a row.
  struct Stored {
    std::optional<Json> data;  // nullopt: nothing
    std::string changed_at;
    bool tombstone = false;
  };

  // One row: nullopt when taken, else its refusal.
  std::optional<Json> take(const store::SyncedKind& kind, const Json& row) {
    // The refusals up to the workspace tests come before anything is read for merging, so such a
    // row leaves no trace in the store.
    if (auto problem = store::check_row(kind, row))
      return rejection(kind, text_member(row, "id"), "invalid_row", "column " + problem->column);
    const std::string id = text_member(row, "id");
    const bool deleted = store::is_tombstone(row);
    // Every row belongs to the request's workspace: by its own workspace_id, or a line by its document.
    if (kind.in_workspace && text_member(row, "workspace_id") != request_.workspace_id)
      return rejection(kind, id, "other_workspace", "workspace_id is not " + request_.workspace_id);
    if (belongs_elsewhere(kind, id, row))
      return rejection(kind, id, "other_workspace", "this row belongs to another workspace");

    // last_synced_at is read from row further down, not from data, because data loses its tracking
    // columns here.
    Json data = row;
    for (const char* column : store::kTrackingColumns) data.erase(column);
    // Copied before a merge or deletion changes data. write stores it beside the result, so that
    // base_version can later tell what the desktop itself holds.
    const Json sent = data;
    const Json based_on = row.value("last_synced_at", Json());
    const Stored stored = stored_row(kind, id);
    // A row based on 10:00 and changed here at 10:05 is stale; one based on 10:05 is not. Without
    // last_synced_at, a row the service already has counts as stale, while a row it does not have
    // never does.
    const bool stale =
        stored.data && (!based_on.is_string() || based_on.get<std::string>() < stored.changed_at);
    bool send_back = false;

    // Only an edit made without knowing of the deletion is refused. A desktop that had seen the
    // tombstone can make the row live again, and a second deletion goes on to be stored.
    if (stored.tombstone && stale && !deleted) {
      // A desktop that missed the deletion must not bring the row back unseen.
      Json refusal = rejection(kind, id, "deleted_elsewhere", "deleted on another desktop");
      refusal["deletedAt"] = stored.changed_at;
      return refusal;
    }
    // A deletion is not merged, so it also wins over edits its desktop had not seen. The tombstone
    // keeps just the id, the time and what places the row: its workspace or, for a line, its
    // document.
    if (deleted) {
      data = Json{{"id", id}, {"deleted_at", timestamp_}};
      if (kind.in_workspace) data["workspace_id"] = request_.workspace_id;
      if (!kind.in_workspace) data["invoice_id"] = text_member(row, "invoice_id");
    } else if (stale && !stored.tombstone) {
      Json merged = merge(kind, id, row, data, *stored.data, based_on);
      send_back = merged != data;
      data = std::move(merged);
    }
    // Tests the merged data, whose number may be the service's and not the one sent. The query
    // sees this transaction's own writes, so a number used by an earlier row of the same request
    // is found too.
    if (!deleted && std::string(kind.key) == "invoices") {
      const std::string number = text_member(data, "invoice_number");
      if (number_taken(id, number)) {
        Json refusal = rejection(kind, id, "number_taken", number + " is already used in this workspace");
        refusal["number"] = number;
        return refusal;
      }
    }
    write(kind, id, data, sent, deleted);
    // A merged row differs from what its desktop holds: it goes back to that desktop too.
    if (send_back) {
      // write has just marked the row with this request's number, which would keep it out of the
      // answer. Null lets append_changed_rows include it, so this must come after write.
      must(must_prepare(db_,
                        "UPDATE rows SET request = NULL WHERE workspace_id = ?1 AND kind = ?2 AND id = ?3")
               .bind(1, request_.workspace_id)
               .bind(2, kind.key)
               .bind(3, id)
               .run());
    }
    return std::nullopt;
  }

  // Whether the row, or the document a line belongs to, is another workspace's.
  bool belongs_elsewhere(const store::SyncedKind& kind, const std::string& id, const Json& row) {
    // A line is looked up twice, by its own id and by its invoice_id; for other kinds the second
    // entry is empty and skipped. An id that is stored nowhere is not foreign, nor is one that
    // this workspace holds as well.
    bool foreign = false;
    for (const auto& [key, member] :
         {std::pair<const char*, std::string>{kind.key, id},
          std::pair<const char*, std::string>{"invoices",
                                              kind.in_workspace ? "" : text_member(row, "invoice_id")}}) {
      if (member.empty()) continue;
      elsewhere_.bind(1, key).bind(2, member).bind(3, request_.workspace_id);
      foreign = foreign || has_row(elsewhere_);
      // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
      // one is reset whether or not a row was found. The other lookups do the same.
      elsewhere_.reset();
    }
    return foreign;
  }

  Stored stored_row(const store::SyncedKind& kind, const std::string& id) {
    stored_.bind(1, request_.workspace_id).bind(2, kind.key).bind(3, id);
    Stored found;
    if (has_row(stored_)) {
      found.data = Json::parse(stored_.text(0));
      found.changed_at = stored_.text(1);
      found.tombstone = stored_.integer(2) != 0;
    }
    stored_.reset();
    return found;
  }

  // Changed since the desktop's version: each column takes the side that changed it; a column changed on
  // both takes this later request's value, and the desktop whose value lost hears of it in its next answer.
  Json merge(const store::SyncedKind& kind, const std::string& id, const Json& row, const Json& data,
             const Json& current, const Json& based_on) {
    const std::optional<Json> base = base_version(
        db_, request_.workspace_id, kind.key, id,
        based_on.is_string() ? std::optional<std::string>(based_on.get<std::string>()) : std::nullopt,
        request_.device);
    Json merged = data;
    Json clashed = Json::array();
    Json lost = Json::object();
    // Take a base price of 10. Desktop 10 and service 12 give 12. Desktop 15 and service 10 give
    // 15. Desktop 15 and service 12 give 15, with 12 noted as lost. If both have 12, there is no
    // clash.
    for (const store::SyncedColumn& column : kind.columns) {
      const Json mine = row.value(column.name, Json());
      const Json theirs = current.value(column.name, Json());
      // Without a known base, the service's value serves as the original. Every column in which
      // the desktop differs then keeps the desktop's value, and no clash is recorded.
      const Json original = base ? base->value(column.name, Json()) : theirs;
      if (mine == original) {
        merged[column.name] = theirs;
      } else if (theirs != original && theirs != mine) {
        clashed.push_back(column.name);
        lost[column.name] = theirs;
      }
    }
    // Must be read before write stores this request's version, which would then be the latest.
    // Nothing is noted when the last writer is unknown or is this same desktop.
    const std::string loser = last_writer(kind, id);
    if (!clashed.empty() && !loser.empty() && loser != request_.device) {
      // The note is worded from the losing desktop's side: mine holds the values it lost and
      // theirs the whole merged row. A newer note on the same row replaces one not yet told.
      loss_.bind(1, request_.workspace_id).bind(2, loser).bind(3, kind.key).bind(4, id);
      must(loss_.bind(5, clashed.dump()).bind(6, lost.dump()).bind(7, merged.dump()).run());
    }
    return merged;
  }

  // The device that wrote the row's latest version; empty when unknown.
  std::string last_writer(const store::SyncedKind& kind, const std::string& id) {
    writer_.bind(1, request_.workspace_id).bind(2, kind.key).bind(3, id);
    std::string found;
    if (has_row(writer_)) found = writer_.text(0);
    writer_.reset();
    return found;
  }

  bool number_taken(const std::string& id, const std::string& number) {
    const bool taken = has_row(number_holder_.bind(1, request_.workspace_id).bind(2, number).bind(3, id));
    number_holder_.reset();
    return taken;
  }

  // Stores the result as the current row and as a version under the same time. If a request writes
  // one row twice, the second version replaces the first, since both have the same key.
  void write(const store::SyncedKind& kind, const std::string& id, const Json& data, const Json& sent,
             bool deleted) {
    upsert_.bind(1, request_.workspace_id).bind(2, kind.key).bind(3, id).bind(4, data.dump());
    must(upsert_.bind(5, timestamp_).bind(6, deleted ? 1 : 0).bind(7, request_number_).run());
    version_.bind(1, request_.workspace_id).bind(2, kind.key).bind(3, id).bind(4, timestamp_);
    version_.bind(5, data.dump())
        .bind(6, request_.device.empty() ? std::nullopt : std::optional(request_.device));
    must(version_.bind(7, sent.dump()).run());
  }

  // Must be declared before the statements below: members are initialised in the order of
  // declaration, and their initialisers use db_. Each statement is prepared once per request and
  // used again for every row.
  sqlite3* db_;
  const SyncRequest& request_;
  const std::string timestamp_;
  const int64_t request_number_;
  Statement stored_ = must_prepare(
      db_, "SELECT data, changed_at, deleted FROM rows WHERE workspace_id = ?1 AND kind = ?2 AND id = ?3");
  Statement elsewhere_ =
      must_prepare(db_,
                   "SELECT 1 FROM rows WHERE kind = ?1 AND id = ?2 AND workspace_id <> ?3 AND NOT "
                   "EXISTS (SELECT 1 FROM rows WHERE kind = ?1 AND id = ?2 AND workspace_id = ?3)");
  // kind and deleted are written as constants to match the condition of the partial index
  // rows_number, without which SQLite could not use it. Leaving out ?3 lets an invoice keep its
  // own number when it is edited.
  Statement number_holder_ =
      must_prepare(db_,
                   "SELECT id FROM rows WHERE workspace_id = ?1 AND kind = 'invoices' AND "
                   "deleted = 0 AND json_extract(data, '$.invoice_number') = ?2 AND id <> ?3");
  Statement upsert_ =
      must_prepare(db_,
                   "INSERT INTO rows (workspace_id, kind, id, data, changed_at, deleted, request) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (workspace_id, kind, id) DO UPDATE SET "
                   "data = excluded.data, changed_at = excluded.changed_at, deleted = excluded.deleted, "
                   "request = excluded.request");
  Statement version_ =
      must_prepare(db_,
                   "INSERT OR REPLACE INTO row_versions (workspace_id, kind, id, changed_at, data, device, "
                   "sent) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  Statement writer_ =
      must_prepare(db_,
                   "SELECT device FROM row_versions WHERE workspace_id = ?1 AND kind = ?2 AND id = ?3 "
                   "ORDER BY changed_at DESC LIMIT 1");
  Statement loss_ =
      must_prepare(db_,
                   "INSERT OR REPLACE INTO merge_losses (workspace_id, device, kind, id, columns, mine, "
                   "theirs) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
};

// Appends the rows of the workspace changed since the desktop's watermark, kind by kind, as the answer's
// `serverChanges` members, written as text: stored rows are JSON already, and a first sync can carry
// thousands. Deletions travel too, except to a desktop's first run, which has nothing to remove. A large
// answer stops after about `page_bytes`; the answer is the cursor of the last row given, empty when all.
std::string append_changed_rows(sqlite3* db, const SyncRequest& request, int64_t request_number,
                                size_t page_bytes, std::string* body) {
  // request may be null, and IS NOT then holds, where <> would give null and drop the row.
  // changed_at and rowid together give a complete order even for rows stored at one time. After
  // the cursor (T, 42) come the rows of time T from rowid 43 on, then those of later times.
  Statement changed = must_prepare(
      db,
      "SELECT data, changed_at, rowid FROM rows WHERE workspace_id = ?1 AND kind = ?2 "
      "AND (deleted = 0 OR ?3 IS NOT NULL) AND (?3 IS NULL OR changed_at > ?3) AND request IS NOT ?4 "
      "AND (?5 IS NULL OR changed_at > ?5 OR (changed_at = ?5 AND rowid > ?6)) ORDER BY changed_at, rowid");
  bool first_kind = true;
  std::string next_cursor;
  const auto& kinds = store::synced_kinds();
  for (size_t k = 0; k < kinds.size(); ++k) {
    const store::SyncedKind& kind = kinds[k];
    if (!kind.sent) continue;
    *body += std::string(first_kind ? "" : ",") + "\"" + kind.key + "\":[";
    first_kind = false;
    // Kinds before the cursor were given by earlier pages, and those after a full page wait for
    // the next one. Both still appear as empty arrays, so each page names the same kinds.
    if (k < request.cursor_kind || !next_cursor.empty()) {
      *body += ']';
      continue;
    }
    changed.bind(1, request.workspace_id).bind(2, kind.key).bind(3, request.since).bind(4, request_number);
    // The cursor's time applies to its own kind alone; later kinds start from their beginning.
    // When ?5 is null, the rowid bound here plays no part.
    changed.bind(5, k == request.cursor_kind ? request.cursor_time : std::nullopt)
        .bind(6, request.cursor_row);
    bool first_row = true;
    while (has_row(changed)) {
      if (!first_row) *body += ',';
      first_row = false;
      *body += changed.text(0);
      // Tested after a row is added, so even a row larger than the limit is given and paging moves
      // on. The size includes everything already in the answer. If the limit is passed on the very
      // last row, the cursor leads to a page without rows.
      if (body->size() > page_bytes) {
        next_cursor = std::to_string(k) + "|" + changed.text(1) + "|" + std::to_string(changed.integer(2));
        break;
      }
    }
    // Needed before the next kind can be bound; after the break it also ends a query that was not
    // read to its end.
    changed.reset();
    *body += ']';
  }
  return next_cursor;
}

// The workspace's members changed since `since` (every one when null), as users rows.
Json members_since(sqlite3* db, const std::string& workspace_id, const std::optional<std::string>& since) {
  // The cursor does not apply to members, so each page of a long answer repeats the same
  // selection.
  Statement users =
      must_prepare(db,
                   "SELECT a.id, a.name, a.email, a.image, a.created_at, a.updated_at FROM accounts a "
                   "JOIN members m ON m.account_id = a.id WHERE m.workspace_id = ?1 "
                   "AND (?2 IS NULL OR a.changed_at > ?2) ORDER BY a.rowid");
  users.bind(1, workspace_id).bind(2, since);
  Json rows = Json::array();
  while (has_row(users)) {
    // A missing image travels as null, not as empty text.
    rows.push_back({{"id", users.text(0)},
                    {"name", users.text(1)},
                    {"email", users.text(2)},
                    {"image", users.is_null(3) ? Json() : Json(users.text(3))},
                    {"created_at", users.text(4)},
                    {"updated_at", users.text(5)}});
  }
  return rows;
}

// The workspace's identity as JSON text when it changed since `since` (always when null), else empty.
std::string workspace_since(sqlite3* db, const std::string& workspace_id,
                            const std::optional<std::string>& since) {
  Statement workspace =
      must_prepare(db, "SELECT data FROM workspaces WHERE id = ?1 AND (?2 IS NULL OR changed_at > ?2)");
  // The stored text goes into the answer as it is. When nothing changed, the empty result makes
  // sync write an empty array.
  return has_row(workspace.bind(1, workspace_id).bind(2, since)) ? workspace.text(0) : std::string();
}

// What `device` lost in merges since its last request, told once.
Json take_merge_losses(sqlite3* db, const std::string& workspace_id, const std::string& device) {
  Json losses = Json::array();
  // Losses are noted under a device id, so a desktop that gives none has nothing to collect.
  if (device.empty()) return losses;
  // Reads and removes the notes in one statement inside the transaction of sync. If that is not
  // committed, they remain for the next request.
  Statement lost = must_prepare(db,
                                "DELETE FROM merge_losses WHERE workspace_id = ?1 AND device = ?2 "
                                "RETURNING kind, id, columns, mine, theirs");
  lost.bind(1, workspace_id).bind(2, device);
  while (has_row(lost)) {
    losses.push_back({{"kind", lost.text(0)},
                      {"id", lost.text(1)},
                      {"columns", Json::parse(lost.text(2))},
                      {"mine", Json::parse(lost.text(3))},
                      {"theirs", Json::parse(lost.text(4))}});
  }
  return losses;
}

}  // namespace

Answer CloudStore::sync(const std::string& account_id, const Json& body) {
  SyncRequest request;
  if (std::optional<Answer> refusal = read_sync_request(db_, account_id, body, &request)) return *refusal;

  // From here to the commit, everything is one unit: the time, the request number, the rows taken
  // and the losses told. An exception on the way leaves none of it committed.
  Transaction transaction = must(Transaction::begin(db_));
  // One time stamps every row taken here and is returned to the desktop as timestamp. The next
  // change gets a later time, so a desktop that sends this one back as lastSyncedAt will find it.
  const std::string timestamp = next_time();
  const int64_t request_number = next_request_number(db_);
  // Runs before the answer is written, because append_changed_rows reads the rows that merges have
  // just marked to go back.
  const Json rejected = RowIntake(db_, request, timestamp, request_number).take_all();

  std::string answer = "{\"timestamp\":" + Json(timestamp).dump() + ",\"serverChanges\":{";
  const std::string next_cursor = append_changed_rows(db_, request, request_number, page_bytes_, &answer);
  answer += ",\"users\":" + members_since(db_, request.workspace_id, request.since).dump();
  answer += ",\"workspaces\":[" + workspace_since(db_, request.workspace_id, request.since) + "]}";
  answer += ",\"rejected\":" + rejected.dump() +
            ",\"conflicts\":" + take_merge_losses(db_, request.workspace_id, request.device).dump();
  // Both members are present only when the page filled up. The desktop continues by sending the
  // cursor back in its next request.
  if (!next_cursor.empty()) answer += ",\"more\":true,\"cursor\":" + Json(next_cursor).dump();
  answer += "}";
  // Comes after the answer is complete and before it is returned, so a desktop is not told of rows
  // that were not stored, and an error while writing the answer leaves its changes uncommitted.
  must(transaction.commit());
  return {200, std::move(answer)};
}

}  // namespace zellivant::cloud
