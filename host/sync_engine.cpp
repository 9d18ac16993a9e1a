#include "host/sync_engine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/sync_conflicts.h"
#include "host/sync_rows.h"
#include "store/json_limits.h"
#include "store/json_writer.h"
#include "store/statement.h"
#include "store/synced_kinds.h"

namespace zellivant::host {

namespace {

using Json = nlohmann::json;
using store::has_row;
using store::must;
using store::must_prepare;
using store::Statement;
using store::SyncedKind;
using store::Transaction;

// How long one transaction of a run may hold the write lock before it lets the screens' saves in.
constexpr auto kBatchTime = std::chrono::milliseconds(40);
// Rounds of one run: the first, and those that resend documents renumbered after a refusal.
constexpr int kMaxRounds = 4;
// Pages of one answer, far beyond any workspace: a service that never ends its answer does not hold the run.
constexpr int kMaxPages = 100'000;
// How much of a failing answer's body a failure text quotes.
constexpr size_t kQuotedCharacters = 300;

std::string sql_name(const std::string& name) { return "\"" + name + "\""; }

// Write transactions that last about kBatchTime each, each committed as the next begins: the screens' own
// saves wait for one short batch at most, never for a whole run. What a committed batch stored stays
// (storing is idempotent and the watermark moves only at the end, so an interrupted run is repeated by the
// next); the open batch rolls back unless commit_last() ends it.
class CommittedBatches {
 public:
  explicit CommittedBatches(sqlite3* db) : db_(db), batch_(begin()) {}
  // Called after each row: lets others in once the batch has held the lock long enough.
  void pace() {
    if (++rows_ % 16 != 0 || std::chrono::steady_clock::now() - started_ < kBatchTime) return;
    commit_last();
    batch_.emplace(begin());
  }
  void commit_last() {
    Transaction last = std::move(*batch_);
    batch_.reset();
    must(last.commit());
  }

 private:
  Transaction begin() {
    started_ = std::chrono::steady_clock::now();
    return must(Transaction::begin(db_, Transaction::Lock::kImmediate));
  }
  sqlite3* db_;
  int rows_ = 0;
  std::chrono::steady_clock::time_point started_;  // set by begin(), before batch_ is made
  std::optional<Transaction> batch_;
};

std::string text_of(const Json& row, const char* member) {
  auto it = row.find(member);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// At most `limit` characters of `text`, cut between two UTF-8 characters.
std::string excerpt(const std::string& text, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (characters++ == limit) return text.substr(0, i) + "…";
  }
  return text;
}

// A value read from the database, kept to recognise the row later.
struct Cell {
  int type = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0;
  std::string text;
};

struct SnapshotRow {
  std::string id;
  bool deleted = false;
  std::vector<Cell> cells;
};

// The rows of one kind as they were sent.
struct Snapshot {
  std::vector<std::string> columns;
  std::vector<SnapshotRow> rows;
  std::unordered_map<std::string, size_t> index;  // id → position in rows

  Json row_json(const SnapshotRow& row) const {
    Json object = Json::object();
    for (size_t i = 0; i < columns.size(); ++i) {
      const Cell& cell = row.cells[i];
      if (cell.type == SQLITE_TEXT) object[columns[i]] = cell.text;
      if (cell.type == SQLITE_INTEGER) object[columns[i]] = cell.integer;
      if (cell.type == SQLITE_FLOAT) object[columns[i]] = cell.real;
    }
    return object;
  }
};

void write_cell(store::JsonWriter& writer, const Statement& s, int column, Cell* cell) {
  cell->type = s.type(column);
  switch (cell->type) {
    case SQLITE_INTEGER:
      cell->integer = s.integer(column);
      writer.integer(cell->integer);
      break;
    case SQLITE_FLOAT:
      cell->real = s.real(column);
      writer.number(cell->real);
      break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      cell->type = SQLITE_TEXT;
      cell->text = s.text(column);
      writer.string(cell->text);
      break;
    default:
      writer.null();
      break;
  }
}

void bind_cell(Statement& s, int index, const Cell& cell) {
  switch (cell.type) {
    case SQLITE_INTEGER:
      s.bind(index, cell.integer);
      break;
    case SQLITE_FLOAT:
      s.bind(index, cell.real);
      break;
    case SQLITE_TEXT:
      s.bind(index, cell.text);
      break;
    default:
      s.bind(index, nullptr);
      break;
  }
}

// The rows of `kind` that belong to the workspace being synchronised (a line through its document).
std::string in_workspace_clause(const SyncedKind& kind) {
  if (kind.in_workspace) return "workspace_id = ?1";
  return "invoice_id IN (SELECT id FROM invoices WHERE workspace_id = ?1)";
}

// Every row of the workspace changed or deleted locally and not sent yet, written straight into the
// request body. A deleted row that could not be removed earlier (others still refer to it) was sent
// already and is left out. Other workspaces' rows wait for their own runs.
void gather(sqlite3* db, const SyncedKind& kind, const std::string& workspace_id, store::JsonWriter& writer,
            Snapshot* snapshot) {
  Statement s =
      must_prepare(db, std::string("SELECT * FROM ") + kind.table + " WHERE " + in_workspace_clause(kind) +
                           " AND (is_dirty = 1 OR (deleted_at IS NOT NULL AND last_synced_at IS NULL))");
  s.bind(1, workspace_id);
  const int count = s.column_count();
  int id_column = -1, deleted_column = -1;
  for (int i = 0; i < count; ++i) {
    snapshot->columns.push_back(s.column_name(i));
    if (snapshot->columns.back() == "id") id_column = i;
    if (snapshot->columns.back() == "deleted_at") deleted_column = i;
  }
  writer.begin_array();
  while (has_row(s)) {
    SnapshotRow row;
    row.cells.resize(count);
    writer.begin_object();
    for (int i = 0; i < count; ++i) {
      writer.key(snapshot->columns[i]);
      write_cell(writer, s, i, &row.cells[i]);
    }
    writer.end_object();
    row.id = row.cells[id_column].text;
    row.deleted = deleted_column >= 0 && row.cells[deleted_column].type != SQLITE_NULL;
    snapshot->index.emplace(row.id, snapshot->rows.size());
    snapshot->rows.push_back(std::move(row));
  }
  writer.end_array();
}

// Whether a row still holds exactly what was sent: each column of the snapshot compared with parameter 3
// onwards (1 and 2 are left to the statement).
std::string as_sent_clause(const Snapshot& snapshot) {
  std::string match;
  for (size_t i = 0; i < snapshot.columns.size(); ++i) {
    match += " AND " + sql_name(snapshot.columns[i]) + " IS ?" + std::to_string(i + 3);
  }
  return match;
}

void bind_row(Statement& s, const SnapshotRow& row) {
  for (size_t i = 0; i < row.cells.size(); ++i) bind_cell(s, static_cast<int>(i + 3), row.cells[i]);
}

// Workspace members: a kind, NULL for empty texts, flags from booleans or numbers.
const char* const kWorkspaceColumns[] = {"id",
                                         "name",
                                         "type",
                                         "description",
                                         "avatar",
                                         "ice",
                                         "identifiantFiscal",
                                         "registreCommerce",
                                         "taxeProfessionnelle",
                                         "address",
                                         "city",
                                         "is_default",
                                         "is_active",
                                         "created_at",
                                         "updated_at"};

Json workspace_value(const std::string& name, const Json& row) {
  auto it = row.find(name);
  const Json value = it == row.end() ? Json() : *it;
  if (name == "type")
    return value.is_string() && !value.get<std::string>().empty() ? value : Json("PERSONAL");
  if (name == "is_default" || name == "is_active") {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number()) return value.get<double>() != 0 ? 1 : 0;
    return 0;
  }
  if (value.is_string() && value.get<std::string>().empty() && name != "name") return Json();
  if (!value.is_string() && !value.is_null()) return Json();
  return value;
}

// The workspace's own identity as the service holds it; any other workspace in the reply is ignored.
void store_workspace(sqlite3* db, const Json& changes, const std::string& workspace_id,
                     const std::string& timestamp) {
  const auto rows = changes.find("workspaces");
  if (rows == changes.end() || !rows->is_array()) return;
  for (const Json& row : *rows) {
    if (!row.is_object() || text_of(row, "id") != workspace_id || text_of(row, "name").empty() ||
        text_of(row, "created_at").empty() || text_of(row, "updated_at").empty())
      continue;
    std::string names, values, updates;
    int i = 0;
    for (const char* column : kWorkspaceColumns) {
      ++i;
      names += (i > 1 ? ", " : "") + sql_name(column);
      values += (i > 1 ? ", ?" : "?") + std::to_string(i);
      if (i > 1)
        updates += std::string(i > 2 ? ", " : "") + sql_name(column) + " = excluded." + sql_name(column);
    }
    Statement upsert = must_prepare(
        db, "INSERT INTO workspaces (" + names + ", is_dirty, last_synced_at, deleted_at) VALUES (" + values +
                ", 0, ?" + std::to_string(i + 1) + ", NULL) ON CONFLICT (id) DO UPDATE SET " + updates +
                ", is_dirty = 0, last_synced_at = excluded.last_synced_at, deleted_at = NULL");
    i = 0;
    for (const char* column : kWorkspaceColumns) bind_json(upsert, ++i, workspace_value(column, row));
    upsert.bind(i + 1, timestamp);
    must(upsert.run());
  }
}

// A sent row the service did not take, from the answer's `rejected`.
struct Rejection {
  std::string reason;
  Json entry;
};
using Rejections = std::map<std::pair<std::string, std::string>, Rejection>;  // (kind, id)

// The next free number after `taken` for this file's document `id` that the service never accepted
// (last_synced_at NULL) and that still carries `sent`: same prefix and year, the counter after the highest
// of that prefix here (what was received counts) and after the refused one. Empty when it cannot be done.
std::string renumber(sqlite3* db, const std::string& id, const std::string& sent, const std::string& taken,
                     const Json& received_invoices, const std::string& now) {
  Statement current =
      must_prepare(db, "SELECT invoice_number FROM invoices WHERE id = ?1 AND last_synced_at IS NULL");
  if (!has_row(current.bind(1, id))) return {};
  const std::string number = current.text(0);
  if (number != sent) return {};
  size_t digits = number.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(number[digits - 1]))) --digits;
  const size_t width = number.size() - digits;
  if (width == 0 || width > 9) return {};
  const std::string prefix = number.substr(0, digits);
  Statement highest =
      must_prepare(db,
                   "SELECT MAX(CAST(substr(invoice_number, ?2) AS INTEGER)) FROM invoices "
                   "WHERE substr(invoice_number, 1, ?3) = ?1 AND length(invoice_number) BETWEEN ?2 "
                   "AND ?3 + 9 AND substr(invoice_number, ?2) NOT GLOB '*[^0-9]*'");
  highest.bind(1, prefix)
      .bind(2, static_cast<int64_t>(prefix.size() + 1))
      .bind(3, static_cast<int64_t>(prefix.size()));
  int64_t counter = has_row(highest) ? highest.integer(0) : 0;
  auto count = [&](const std::string& other) {
    if (other.size() <= prefix.size() || other.compare(0, prefix.size(), prefix) != 0) return;
    const std::string tail = other.substr(prefix.size());
    if (tail.size() <= 9 && tail.find_first_not_of("0123456789") == std::string::npos)
      counter = std::max<int64_t>(counter, std::stoll(tail));
  };
  count(taken);
  // Documents of this very answer are not stored yet and must not collide once they are.
  if (received_invoices.is_array()) {
    for (const Json& invoice : received_invoices) {
      if (invoice.is_object()) count(text_of(invoice, "invoice_number"));
    }
  }
  std::string next = std::to_string(counter + 1);
  if (next.size() < width) next.insert(0, width - next.size(), '0');
  const std::string renumbered = prefix + next;
  Statement update = must_prepare(
      db, "UPDATE invoices SET invoice_number = ?1, updated_at = ?2, is_dirty = 1 WHERE id = ?3");
  must(update.bind(1, renumbered).bind(2, now).bind(3, id).run());
  return renumbered;
}

// This desktop's name towards the service (drawn once by the database's migrations).
std::string device_id(sqlite3* db) {
  Statement s = must_prepare(db, "SELECT id FROM sync_device LIMIT 1");
  return has_row(s) ? s.text(0) : std::string();
}

std::string read_watermark(sqlite3* db, const std::string& workspace_id) {
  Statement s = must_prepare(db, "SELECT last_synced_at FROM workspaces WHERE id = ?1");
  return has_row(s.bind(1, workspace_id)) ? s.text(0) : std::string();
}

// Removes sent deletions that were still referenced by an earlier run and no longer are.
void remove_released_deletions(sqlite3* db) {
  const auto& kinds = store::synced_kinds();
  for (auto kind = kinds.rbegin(); kind != kinds.rend(); ++kind) {
    if (!kind->sent) continue;
    const std::string name = kind->table;
    Statement pending =
        must_prepare(db, "SELECT id FROM " + name + " WHERE deleted_at IS NOT NULL AND is_dirty = 0");
    std::vector<std::string> ids;
    while (has_row(pending)) ids.push_back(pending.text(0));
    if (ids.empty()) continue;
    Statement remove = must_prepare(db, "DELETE FROM " + name + " WHERE id = ?1");
    for (const std::string& id : ids) (void)remove.bind(1, id).run();  // still referenced: try next time
  }
}

// What one exchange with the service left.
struct Round {
  std::string since;  // the watermark the request carried
  std::string timestamp;
  Json renumbered = Json::array();
  Json cursor;  // the service's text for where its next page starts; null: this was the last
};

class Exchange {
 public:
  // `since`: the watermark of a run whose answer comes in pages (nullptr: the workspace's own), `cursor`:
  // the page to ask for (null: the first).
  Exchange(sqlite3* db, const SyncRun& run, bool first, const std::string* since, Json cursor)
      : db_(db), run_(run), first_(first), since_(since), cursor_(std::move(cursor)) {}

  // One request and its answer stored. Failure: why, as the page words it; nothing was cleaned.
  Result<Round> perform() {
    progress(kStepHistory);
    const std::string watermark = since_ != nullptr ? *since_ : read_watermark(db_, run_.workspace_id);
    progress(kStepGather);
    const std::string body = request_body(watermark);
    progress(kStepUpload);
    const Result<Json> response = send(body);
    if (!response.ok()) return response.failure();
    Result<Round> round = read_round(response.value(), watermark);
    if (!round.ok()) return round;
    read_rejections(response.value());
    progress(kStepApply);
    store_answer(response.value(), round.value());
    progress(kStepFinalize);
    return round;
  }

 private:
  void progress(const SyncStep& step) {
    if (first_ && run_.progress) run_.progress(step);
  }

  // The service's answer to `body`, or why there is none that can be read.
  Result<Json> send(const std::string& body) {
    const HttpResult answer = run_.post(body);
    if (!answer.reached) {
      if (run_.note) run_.note({kNoteFetchFailed, "", "", {{"text", answer.error}}});
      return coded_failure("fetch_failed", answer.error, {{"endpoint", run_.endpoint}});
    }
    if (answer.status == 401) return coded_failure("session_expired", "");
    if (answer.status >= 300 && answer.status <= 399)
      return coded_failure("redirect", "", {{"status", answer.status}});
    if (answer.status < 200 || answer.status > 299)
      return coded_failure("server_error", excerpt(answer.body, kQuotedCharacters));
    const Status limits = store::check_json_limits(answer.body, store::JsonLimits{});
    if (!limits.ok()) return coded_failure("reply_limits", limits.error());
    Json response = Json::parse(answer.body, nullptr, /*allow_exceptions=*/false);
    if (response.is_discarded() || !response.is_object())
      return coded_failure("not_json", excerpt(answer.body, kQuotedCharacters));
    return response;
  }

  // The answer's time and paging; fails when it lacks what every answer has.
  static Result<Round> read_round(const Json& response, const std::string& watermark) {
    const auto timestamp = response.find("timestamp");
    const auto changes = response.find("serverChanges");
    if (timestamp == response.end() || !timestamp->is_string() || changes == response.end() ||
        !changes->is_object()) {
      return coded_failure("incomplete_reply", "");
    }
    Round round;
    round.since = watermark;
    round.timestamp = timestamp->get<std::string>();
    if (response.value("more", false) && response.contains("cursor") && response["cursor"].is_string())
      round.cursor = response["cursor"];
    return round;
  }

  // Stores what the answer brought, then settles what was sent, in short committed batches.
  void store_answer(const Json& response, Round& round) {
    const Json& changes = response.at("serverChanges");
    ConflictLog conflicts(db_, run_.workspace_id, run_.now());
    ReceivedRows received(db_, run_.workspace_id, run_.now, run_.note);
    CommittedBatches batches(db_);
    renumber_refused(changes, round, conflicts);
    store_received(changes, round.timestamp, received, conflicts, batches);
    store_workspace(db_, changes, run_.workspace_id, round.timestamp);
    progress(kStepClean);
    settle_sent(round, received, conflicts, batches);
    record_merge_losses(response, received, conflicts);
    batches.commit_last();
    remove_released_deletions(db_);
  }

  std::string request_body(const std::string& watermark) {
    std::string body;
    store::JsonWriter writer(&body);
    writer.begin_object();
    writer.key("workspaceId");
    writer.string(run_.workspace_id);
    writer.key("deviceId");
    writer.string(device_id(db_));
    writer.key("lastSyncedAt");
    if (watermark.empty()) {
      writer.null();
    } else {
      writer.string(watermark);
    }
    if (!cursor_.is_null()) {
      writer.key("cursor");
      writer.string(cursor_.get<std::string>());
    }
    writer.key("changes");
    writer.begin_object();
    // One read transaction: the snapshot is one consistent moment of the database.
    Transaction reading = must(Transaction::begin(db_, Transaction::Lock::kDeferred));
    for (const SyncedKind& kind : store::synced_kinds()) {
      if (!kind.sent) continue;
      writer.key(kind.key);
      gather(db_, kind, run_.workspace_id, writer, &snapshots_[kind.key]);
    }
    must(reading.commit());
    writer.end_object();
    writer.end_object();
    return body;
  }

  void read_rejections(const Json& response) {
    const auto rejected = response.find("rejected");
    if (rejected == response.end() || !rejected->is_array()) return;
    for (const Json& entry : *rejected) {
      if (!entry.is_object()) continue;
      rejections_[{text_of(entry, "kind"), text_of(entry, "id")}] = {text_of(entry, "reason"), entry};
    }
  }

  bool rejected(const SyncedKind& kind, const std::string& id) const {
    return rejections_.contains({kind.key, id});
  }

  // Whether the local row `id` may take the received version: not dirty here, or dirty only with what was
  // sent and taken. A row changed here while the request was out keeps its edit: the service has not seen
  // it, so its answer is older than the row.
  enum class Local { kAbsentOrClean, kSentAndTaken, kKept };
  Local local_state(const SyncedKind& kind, const std::string& id) {
    if (std::string(kind.key) == "users") return Local::kAbsentOrClean;
    Statement& dirty =
        statement(std::string("SELECT 1 FROM ") + kind.table + " WHERE id = ?1 AND is_dirty = 1");
    const bool is_dirty = has_row(dirty.bind(1, id));
    dirty.reset();
    if (!is_dirty) return Local::kAbsentOrClean;
    const Snapshot& snapshot = snapshots_[kind.key];
    const auto sent = snapshot.index.find(id);
    if (sent == snapshot.index.end()) return Local::kKept;
    Statement& as_sent =
        statement(std::string("SELECT 1 FROM ") + kind.table + " WHERE id = ?2" + as_sent_clause(snapshot));
    as_sent.bind(2, id);
    bind_row(as_sent, snapshot.rows[sent->second]);
    const bool unchanged = has_row(as_sent);
    as_sent.reset();
    if (!unchanged) return Local::kKept;
    return rejected(kind, id) ? Local::kKept : Local::kSentAndTaken;
  }

  void store_received(const Json& changes, const std::string& timestamp, ReceivedRows& received,
                      ConflictLog& conflicts, CommittedBatches& batches) {
    for (const SyncedKind& kind : store::synced_kinds()) {
      const auto rows = changes.find(kind.key);
      if (rows == changes.end() || !rows->is_array()) continue;
      for (const Json& row : *rows) {
        const std::string id = row.is_object() ? text_of(row, "id") : std::string();
        const Local local = id.empty() ? Local::kAbsentOrClean : local_state(kind, id);
        if (local == Local::kKept) {
          keep_local(kind, id, row, received, conflicts);
        } else if (std::optional<Conflict> conflict = received.store(kind, row, timestamp)) {
          conflicts.record(*conflict);
        } else {
          conflicts.clear(kind.key, id, Direction::kReceived);
        }
        batches.pace();
      }
    }
  }

  void keep_local(const SyncedKind& kind, const std::string& id, const Json& row, ReceivedRows& received,
                  ConflictLog& conflicts) {
    if (store::is_tombstone(row)) {
      // Deleted elsewhere while edited here: the edit stays, and the user decides.
      if (!rejected(kind, id)) {
        Conflict conflict{kind.key, id, Direction::kReceived, "deleted_elsewhere"};
        conflict.label = received.label(kind, local_row(kind, id));
        conflict.theirs = row;
        conflicts.record(conflict);
      }
      return;
    }
    if (run_.note && !rejected(kind, id)) run_.note({kNoteKeptLocal, kind.table, id});
  }

  Json local_row(const SyncedKind& kind, const std::string& id) {
    const Snapshot& snapshot = snapshots_[kind.key];
    const auto sent = snapshot.index.find(id);
    if (sent != snapshot.index.end()) return snapshot.row_json(snapshot.rows[sent->second]);
    Statement s = must_prepare(
        db_, std::string("SELECT json_object('id', id") +
                 (kind.label ? std::string(", '") + kind.label + "', " + sql_name(kind.label) : "") +
                 (kind.label ? "" : ", 'invoice_id', invoice_id") + ") FROM " + kind.table +
                 " WHERE id = ?1");
    if (!has_row(s.bind(1, id))) return Json{{"id", id}};
    return Json::parse(s.text(0));
  }

  // Sent rows the service took are marked clean (while they still hold what was sent) or removed when
  // they were deletions; refused ones stay dirty and are listed, documents whose number another desktop
  // issued first take the next free number and go again in the next round.
  void settle_sent(const Round& round, ReceivedRows& received, ConflictLog& conflicts,
                   CommittedBatches& batches) {
    for (const SyncedKind& kind : store::synced_kinds()) {
      if (!kind.sent) continue;
      const Snapshot& snapshot = snapshots_[kind.key];
      if (snapshot.rows.empty()) continue;
      Statement mark = must_prepare(db_, std::string("UPDATE ") + kind.table +
                                             " SET is_dirty = 0, last_synced_at = ?1 WHERE id = ?2" +
                                             as_sent_clause(snapshot));
      Statement remove = must_prepare(db_, std::string("DELETE FROM ") + kind.table + " WHERE id = ?1");
      Statement hide = must_prepare(
          db_, std::string("UPDATE ") + kind.table + " SET is_dirty = 0, last_synced_at = ?1 WHERE id = ?2");
      for (const SnapshotRow& row : snapshot.rows) {
        const auto refusal = rejections_.find({kind.key, row.id});
        if (refusal != rejections_.end()) {
          refused(kind, snapshot, row, refusal->second, received, conflicts);
        } else if (row.deleted) {
          delete_sent(kind, row, round.timestamp, remove, hide);
          conflicts.clear(kind.key, row.id, Direction::kSent);
        } else {
          mark.bind(1, round.timestamp).bind(2, row.id);
          bind_row(mark, row);
          must(mark.run());
          conflicts.clear(kind.key, row.id, Direction::kSent);
        }
        batches.pace();
      }
    }
  }

  // Documents of this desktop the service refused because another desktop issued their number first take
  // the next free one before the received documents are stored, so that these never collide with them.
  void renumber_refused(const Json& changes, Round& round, ConflictLog& conflicts) {
    const Snapshot& snapshot = snapshots_["invoices"];
    const Json received = changes.value("invoices", Json::array());
    for (const auto& [key, rejection] : rejections_) {
      if (key.first != "invoices" || rejection.reason != "number_taken") continue;
      const auto sent = snapshot.index.find(key.second);
      if (sent == snapshot.index.end()) continue;
      const std::string from = text_of(snapshot.row_json(snapshot.rows[sent->second]), "invoice_number");
      const std::string to =
          renumber(db_, key.second, from, text_of(rejection.entry, "number"), received, run_.now());
      if (to.empty()) continue;
      renumbered_.insert(key.second);
      round.renumbered.push_back({{"kind", "invoices"}, {"id", key.second}, {"from", from}, {"to", to}});
      if (run_.note) run_.note({kNoteRenumbered, "invoices", key.second, {{"from", from}, {"to", to}}});
      conflicts.clear("invoices", key.second, Direction::kSent);
    }
  }

  void refused(const SyncedKind& kind, const Snapshot& snapshot, const SnapshotRow& row,
               const Rejection& rejection, ReceivedRows& received, ConflictLog& conflicts) {
    if (std::string(kind.key) == "invoices" && renumbered_.contains(row.id)) return;  // goes again
    const Json sent = snapshot.row_json(row);
    Conflict conflict{kind.key, row.id, Direction::kSent,
                      rejection.reason.empty() ? "refused" : rejection.reason};
    for (const char* member : {"message", "number", "deletedAt"}) {
      if (rejection.entry.contains(member)) conflict.detail[member] = rejection.entry[member];
    }
    conflict.label = received.label(kind, sent);
    conflicts.record(conflict);
    if (conflict.reason == "deleted_elsewhere") conflicts.clear(kind.key, row.id, Direction::kReceived);
  }

  void delete_sent(const SyncedKind& kind, const SnapshotRow& row, const std::string& timestamp,
                   Statement& remove, Statement& hide) {
    const Status removed = remove.bind(1, row.id).run();
    if (removed.ok()) return;
    // ON DELETE RESTRICT reports itself as a trigger constraint, a deferred check as a foreign key one.
    if (const int refusal = removed.failure().code;
        refusal != SQLITE_CONSTRAINT_FOREIGNKEY && refusal != SQLITE_CONSTRAINT_TRIGGER)
      must(removed);
    // Still referenced (a client with documents): the service has it as deleted; keep it hidden here.
    must(hide.bind(1, timestamp).bind(2, row.id).run());
    if (run_.note) run_.note({kNoteDeletionKept, kind.table, row.id});
  }

  // Columns of this desktop's rows whose value lost against a later request from another desktop: the
  // later value is here now (received); `mine` keeps what this desktop had, for the user to restore.
  void record_merge_losses(const Json& response, ReceivedRows& received, ConflictLog& conflicts) {
    const auto lost = response.find("conflicts");
    if (lost == response.end() || !lost->is_array()) return;
    for (const Json& entry : *lost) {
      if (!entry.is_object()) continue;
      const SyncedKind* kind = store::synced_kind(text_of(entry, "kind"));
      const std::string id = text_of(entry, "id");
      if (kind == nullptr || !kind->sent || id.empty()) continue;
      Conflict conflict{kind->key, id, Direction::kSent, "edited_on_both"};
      conflict.detail["columns"] = entry.value("columns", Json::array());
      conflict.detail["mine"] = entry.value("mine", Json::object());
      conflict.label = received.label(*kind, local_row(*kind, id));
      if (entry.contains("theirs") && entry["theirs"].is_object()) conflict.theirs = entry["theirs"];
      conflicts.record(conflict);
    }
  }

  Statement& statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) it = statements_.emplace(sql, must_prepare(db_, sql)).first;
    return it->second;
  }

  sqlite3* db_;
  const SyncRun& run_;
  bool first_;
  const std::string* since_;
  Json cursor_;
  std::map<std::string, Snapshot> snapshots_;  // per kind key, as sent
  Rejections rejections_;
  std::set<std::string> renumbered_;  // invoice ids
  std::map<std::string, Statement> statements_;
};

void write_watermark(sqlite3* db, const std::string& workspace_id, const std::string& timestamp) {
  must(must_prepare(db, "UPDATE workspaces SET last_synced_at = ?1 WHERE id = ?2")
           .bind(1, timestamp)
           .bind(2, workspace_id)
           .run());
}

// A run: whole answers stored one after the other, until no document of this desktop waits to go again under
// the number it took after a refusal.
class Run {
 public:
  Run(sqlite3* db, const SyncRun& run) : db_(db), run_(run) {}

  Outcome perform() {
    for (int rounds = 0; rounds < kMaxRounds; ++rounds) {
      const Result<bool> renumbered = store_whole_answer();
      if (!renumbered.ok()) {
        // After a whole answer, only renumbered documents wait, dirty, for the next run.
        if (watermark_.empty() || endless_) return Outcome::failure(renumbered.failure());
        break;
      }
      if (!renumbered.value()) break;
    }
    return finish();
  }

 private:
  // Exchanges until the answer has no further page (a large answer comes in pages), then moves the
  // watermark to the time of its first page: what changed elsewhere meanwhile comes with the next run. True
  // when documents were renumbered and go again.
  Result<bool> store_whole_answer() {
    std::optional<std::string> since;
    Json cursor;
    std::string answer_time;
    bool renumbered = false;
    for (;;) {
      Result<Round> done =
          Exchange(db_, run_, exchanges_++ == 0, since ? &*since : nullptr, cursor).perform();
      if (!done.ok()) return done.failure();
      Round& round = done.value();
      if (answer_time.empty()) answer_time = round.timestamp;
      renumbered = renumbered || !round.renumbered.empty();
      for (Json& entry : round.renumbered) renumbered_.push_back(std::move(entry));
      if (round.cursor.is_null()) break;
      if (exchanges_ > kMaxPages) {
        endless_ = true;
        return coded_failure("endless_pages", "");
      }
      since = round.since;
      cursor = round.cursor;
    }
    write_watermark(db_, run_.workspace_id, answer_time);
    watermark_ = answer_time;
    return renumbered;
  }

  Outcome finish() {
    if (run_.progress) run_.progress(kStepDone);
    const int open = ConflictLog(db_, run_.workspace_id, watermark_).count();
    return Outcome::success(
        Json{{"timestamp", watermark_}, {"renumbered", renumbered_}, {"conflicts", open}});
  }

  sqlite3* db_;
  const SyncRun& run_;
  int exchanges_ = 0;
  std::string watermark_;  // of the last whole answer stored
  Json renumbered_ = Json::array();
  bool endless_ = false;  // the service kept answering in pages: the run fails whatever it stored
};

}  // namespace

Outcome run_sync(sqlite3* db, const SyncRun& run) {
  try {
    return Run(db, run).perform();
  } catch (const store::DatabaseError& failure) {
    // A transaction a failure interrupted is rolled back by its guard; nothing stays open on the connection.
    return Outcome::failure(coded_failure("database", failure.what()));
  } catch (const std::exception& failure) {
    return Outcome::failure(coded_failure("internal", failure.what()));
  }
}

}  // namespace zellivant::host
