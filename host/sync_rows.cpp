/*
 * Takes one row from the service at a time and writes it to the local database, or answers why it
 * cannot be stored. ReceivedRows::store opens a savepoint and lets store_unguarded check the row
 * and its workspace; a deletion then goes to remove, while any other row first has the rows it
 * refers to secured by ensure and is then upserted. A refusal travels back as a value and becomes
 * a conflict once the savepoint is undone. The methods share a cache of prepared statements and a
 * memory of rows already found, which has to follow each deletion and rollback.
 */
#include "host/sync_rows.h"

#include <cctype>
#include <vector>

namespace zellivant::host {
namespace {

using Json = nlohmann::json;
using store::has_row;
using store::must;
using store::must_prepare;
using store::Statement;
using store::SyncedColumn;
using store::SyncedKind;

// Quotes column names so that one matching an SQL keyword still works. A quote inside the name is
// not doubled, so names come from the kinds and from constants here, not from received rows.
std::string sql_name(const std::string& name) { return "\"" + name + "\""; }

// An absent, null or non-string member reads as an empty string, which the reference checks below
// take as "refers to nothing".
std::string text_of(const Json& row, const char* member) {
  auto it = row.find(member);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The cast to unsigned char matters: toupper is undefined for a negative char, which bytes beyond
// ASCII can be.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The first column of the statement's first row; nullopt when there is none or it is NULL.
std::optional<std::string> optional_text(Statement& s) {
  // The text is fetched before the reset, which ends the row; the reset lets the cached statement
  // be bound again.
  std::optional<std::string> found;
  if (has_row(s)) found = s.optional_text(0);
  s.reset();
  return found;
}

// Kinds other than users carry is_dirty, last_synced_at and deleted_at, which the upsert then
// writes too.
bool tracked(const SyncedKind& kind) { return std::string(kind.key) != "users"; }

// Parameters follow the order of the kind's columns, and a tracked kind takes the timestamp as one
// more. For a tracked kind with the columns id and name, the values are "?1, ?2, 0, ?3, NULL" and
// the update sets name and the three tracking columns. The first column must be the id: it is the
// conflict target and is left out of the update. Setting deleted_at to NULL brings a hidden row
// back when the service sends it again.
std::string upsert_sql(const SyncedKind& kind) {
  std::string names, values, updates;
  for (size_t i = 0; i < kind.columns.size(); ++i) {
    const std::string name = sql_name(kind.columns[i].name);
    names += (i ? ", " : "") + name;
    values += (i ? ", ?" : "?") + std::to_string(i + 1);
    if (i > 0) updates += std::string(i > 1 ? ", " : "") + name + " = excluded." + name;
  }
  if (tracked(kind)) {
    names += ", is_dirty, last_synced_at, deleted_at";
    values += ", 0, ?" + std::to_string(kind.columns.size() + 1) + ", NULL";
    updates += ", is_dirty = 0, last_synced_at = excluded.last_synced_at, deleted_at = NULL";
  }
  return std::string("INSERT INTO ") + kind.table + " (" + names + ") VALUES (" + values +
         ") ON CONFLICT (id) DO UPDATE SET " + updates;
}

// The column a line (a kind without workspace_id) belongs to its workspace through.
const SyncedColumn* owning_link(const SyncedKind& kind) {
  // A kind with its own workspace_id needs no link. Otherwise the first column that refers to a
  // kind with a workspace_id decides, so the order of the columns matters when several do.
  if (kind.in_workspace) return nullptr;
  for (const SyncedColumn& column : kind.columns) {
    const SyncedKind* target = column.refers_to ? store::synced_kind(column.refers_to) : nullptr;
    if (target != nullptr && target->in_workspace) return &column;
  }
  return nullptr;
}

}  // namespace

void bind_json(Statement& s, int index, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      s.bind(index, nullptr);
      break;
    case Json::value_t::string:
      s.bind(index, value.get_ref<const std::string&>());
      break;
    case Json::value_t::boolean:
      s.bind(index, value.get<bool>() ? 1 : 0);
      break;
    case Json::value_t::number_integer:
      s.bind(index, value.get<int64_t>());
      break;
    case Json::value_t::number_unsigned:
      // Beyond a signed 64-bit integer the value is kept as a real rather than wrapped to a negative.
      if (value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        s.bind(index, static_cast<double>(value.get<uint64_t>()));
      } else {
        s.bind(index, static_cast<int64_t>(value.get<uint64_t>()));
      }
      break;
    case Json::value_t::number_float:
      s.bind(index, value.get<double>());
      break;
    default:
      // Arrays, objects and binary values end here; the array [1,2] is stored as the text "[1,2]".
      s.bind(index, value.dump());
      break;
  }
}

ReceivedRows::ReceivedRows(sqlite3* db, std::string workspace_id, std::function<std::string()> now,
                           std::function<void(const SyncNote&)> note)
    : db_(db), workspace_id_(std::move(workspace_id)), now_(std::move(now)), note_(std::move(note)) {}

std::optional<Conflict> ReceivedRows::store(const SyncedKind& kind, const Json& row,
                                            const std::string& timestamp) {
  // The savepoint nests in the caller's transaction, so refusing this row leaves the rows stored
  // before it untouched.
  exec("SAVEPOINT received_row");
  std::optional<Refusal> refusal = store_unguarded(kind, row, timestamp);
  if (!refusal) {
    exec("RELEASE received_row");
    return std::nullopt;
  }
  exec("ROLLBACK TO received_row");
  // ROLLBACK TO undoes the changes but leaves the savepoint open; without the release, savepoints
  // would pile up with each refused row.
  exec("RELEASE received_row");
  // Placeholders made for the row are gone with it.
  known_.clear();
  Conflict conflict{kind.key, row.is_object() ? text_of(row, "id") : std::string(), Direction::kReceived,
                    refusal->reason};
  conflict.detail = refusal->detail;
  conflict.label = row.is_object() ? label(kind, row) : std::string();
  conflict.theirs = row;
  return conflict;
}

std::optional<ReceivedRows::Refusal> ReceivedRows::store_unguarded(const SyncedKind& kind, const Json& row,
                                                                   const std::string& timestamp) {
  if (auto problem = store::check_row(kind, row)) {
    Json detail = Json::object();
    if (!problem->column.empty()) detail["column"] = problem->column;
    return Refusal{problem->reason, detail};
  }
  const std::string id = text_of(row, "id");
  // A deletion passes whatever workspace it names; the check of the stored row below still keeps
  // it from touching another workspace's row.
  if (kind.in_workspace && text_of(row, "workspace_id") != workspace_id_ && !store::is_tombstone(row))
    return Refusal{"other_workspace", Json::object()};
  // The upsert matches on id alone, so without this check a received row could overwrite a row of
  // another workspace that has the same id. No owner means the row is new here and may go on.
  if (auto belongs = owner(kind, id); belongs && *belongs != workspace_id_)
    return Refusal{"other_workspace", Json::object()};
  // Deletions leave before the references are looked at, so they never cause a placeholder.
  if (store::is_tombstone(row)) return remove(kind, id, timestamp);
  // A line has no workspace of its own, so its parent's is compared. A parent missing here has no
  // owner and passes; ensure then creates it in this workspace, if its kind allows placeholders.
  if (const SyncedColumn* link = owning_link(kind)) {
    const std::string parent = text_of(row, link->name);
    if (auto belongs = owner(*store::synced_kind(link->refers_to), parent);
        belongs && *belongs != workspace_id_)
      return Refusal{"other_workspace", Json{{"column", link->name}}};
  }
  for (const SyncedColumn& column : kind.columns) {
    if (column.refers_to == nullptr) continue;
    const std::string target = text_of(row, column.name);
    // A document may point at itself; it exists once its own row is stored.
    if (target.empty() || (target == id && std::string(column.refers_to) == kind.key)) continue;
    // Has to come before the upsert, whose foreign keys need the target row. If a later column is
    // refused, store's rollback takes the placeholders made for earlier ones away.
    if (auto refusal = ensure(*store::synced_kind(column.refers_to), target)) {
      refusal->detail["column"] = column.name;
      return refusal;
    }
  }
  Statement& upsert = statement(upsert_sql(kind));
  for (size_t i = 0; i < kind.columns.size(); ++i) {
    auto it = row.find(kind.columns[i].name);
    // A member missing from the row is bound as NULL and so clears the local value. Binding every
    // parameter also keeps values of the previous row out of the cached statement.
    bind_json(upsert, static_cast<int>(i + 1), it == row.end() ? Json() : *it);
  }
  if (tracked(kind)) upsert.bind(static_cast<int>(kind.columns.size() + 1), timestamp);
  const Status upserted = upsert.run();
  if (upserted.ok()) {
    known_[kind.key].insert(id);
    return std::nullopt;
  }
  const int code = upserted.failure().code;
  const std::string& message = upserted.error();
  // The low byte of an extended code is the primary one: SQLITE_CONSTRAINT_UNIQUE is 2067, and
  // 2067 & 0xff is 19, SQLITE_CONSTRAINT. Only constraint failures are the row's own; others, such
  // as a full disk, go to must instead of becoming a conflict.
  if ((code & 0xff) != SQLITE_CONSTRAINT) must(upserted);
  Json detail = {{"message", message}};
  // "UNIQUE constraint failed: invoices.invoice_number"
  const size_t dot = message.rfind('.');
  // Yields "invoice_number" for the message above. A constraint over several columns lists them
  // all, and only the last is kept; "FOREIGN KEY constraint failed" names none, so no column is
  // set.
  if (dot != std::string::npos && message.find("failed: ") != std::string::npos)
    detail["column"] = message.substr(dot + 1);
  switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      return Refusal{"duplicate", detail};
    case SQLITE_CONSTRAINT_FOREIGNKEY:
    case SQLITE_CONSTRAINT_TRIGGER:
      return Refusal{"missing_reference", detail};
    case SQLITE_CONSTRAINT_NOTNULL:
    case SQLITE_CONSTRAINT_CHECK:
      return Refusal{"invalid_row", detail};
    default:
      return Refusal{"database", detail};
  }
}

std::optional<ReceivedRows::Refusal> ReceivedRows::remove(const SyncedKind& kind, const std::string& id,
                                                          const std::string& timestamp) {
  // Forgotten first, so that a later row referring to this id makes ensure ask the database again.
  known_[kind.key].erase(id);
  Statement& remove = statement(std::string("DELETE FROM ") + kind.table + " WHERE id = ?1");
  const Status removed = remove.bind(1, id).run();
  // Deleting an id that does not exist here changes no row and also counts as done.
  if (removed.ok()) return std::nullopt;
  // ON DELETE RESTRICT reports itself as a trigger constraint, a deferred check as a foreign key one.
  if (const int code = removed.failure().code;
      code != SQLITE_CONSTRAINT_FOREIGNKEY && code != SQLITE_CONSTRAINT_TRIGGER)
    must(removed);
  // Still referenced here (a client with documents): hidden now, removed once nothing refers to it.
  Statement& hide = statement(std::string("UPDATE ") + kind.table +
                              " SET deleted_at = COALESCE(deleted_at, ?1), is_dirty = 0, last_synced_at = ?1 "
                              "WHERE id = ?2");
  // COALESCE keeps the time of the first hiding when the same deletion arrives again;
  // last_synced_at moves on.
  must(hide.bind(1, timestamp).bind(2, id).run());
  if (note_) note_({kNoteDeletionKept, kind.table, id});
  return std::nullopt;
}

std::optional<ReceivedRows::Refusal> ReceivedRows::ensure(const SyncedKind& kind, const std::string& id) {
  // The reference survives the recursive calls below, since adding entries to a std::map does not
  // move the others.
  auto& known = known_[kind.key];
  if (known.contains(id)) return std::nullopt;
  {
    Statement& exists = statement(std::string("SELECT 1 FROM ") + kind.table + " WHERE id = ?1");
    const bool found = has_row(exists.bind(1, id));
    exists.reset();
    if (found) {
      known.insert(id);
      return std::nullopt;
    }
  }
  if (kind.placeholder.empty()) return Refusal{"missing_reference", Json::object()};
  // A placeholder may itself need a parent, which must be inserted first. Its value is used as the
  // id as it stands, before {id} and {today} are filled in, so reference columns need a literal
  // id. Kinds must not need each other's placeholders in a circle, or this would not end.
  for (const store::PlaceholderValue& value : kind.placeholder) {
    const SyncedColumn* column = store::synced_column(kind, value.column);
    if (column != nullptr && column->refers_to != nullptr) {
      if (auto refusal = ensure(*store::synced_kind(column->refers_to), value.value)) return refusal;
    }
  }
  if (note_) note_({kNotePlaceholder, kind.table, id});
  const std::string now = now_();
  std::vector<std::string> names = {"id", "created_at", "updated_at"};
  std::vector<std::string> values = {id, now, now};
  if (kind.in_workspace) {
    names.emplace_back("workspace_id");
    values.push_back(workspace_id_);
  }
  for (const store::PlaceholderValue& value : kind.placeholder) {
    names.emplace_back(value.column);
    // {id} and {today} may stand anywhere in the value, {today} being the first ten characters of
    // the ISO time, its date. {number} counts only when it is the whole value.
    std::string text = replaced(value.value, "{id}", id);
    text = replaced(text, "{today}", now.substr(0, 10));
    if (text == "{number}") text = free_invoice_number(id);
    values.push_back(text);
  }
  std::string sql = std::string("INSERT INTO ") + kind.table + " (";
  for (size_t i = 0; i < names.size(); ++i) sql += (i ? ", " : "") + sql_name(names[i]);
  sql += ") VALUES (";
  for (size_t i = 0; i < names.size(); ++i) sql += (i ? ", ?" : "?") + std::to_string(i + 1);
  sql += ")";
  // The text depends on the kind alone, not on the id, so further placeholders of a kind reuse one
  // prepared statement.
  Statement& insert = statement(sql);
  for (size_t i = 0; i < values.size(); ++i) insert.bind(static_cast<int>(i + 1), values[i]);
  if (const Status inserted = insert.run(); !inserted.ok())
    return Refusal{"missing_reference", Json{{"message", inserted.error()}}};
  known.insert(id);
  return std::nullopt;
}

std::optional<std::string> ReceivedRows::owner(const SyncedKind& kind, const std::string& id) {
  if (kind.in_workspace) {
    Statement& s = statement(std::string("SELECT workspace_id FROM ") + kind.table + " WHERE id = ?1");
    return optional_text(s.bind(1, id));
  }
  const SyncedColumn* link = owning_link(kind);
  // Without a link no workspace can be named; store_unguarded treats that like a row that is not
  // here and does not refuse.
  if (link == nullptr) return std::nullopt;
  const SyncedKind& parent = *store::synced_kind(link->refers_to);
  Statement& s = statement(std::string("SELECT p.workspace_id FROM ") + kind.table + " c JOIN " +
                           parent.table + " p ON p.id = c." + sql_name(link->name) + " WHERE c.id = ?1");
  return optional_text(s.bind(1, id));
}

std::string ReceivedRows::label(const SyncedKind& kind, const Json& row) {
  if (kind.label != nullptr) {
    const std::string text = text_of(row, kind.label);
    if (!text.empty()) return text;
  }
  // Kinds without a label column are shown by the number of the invoice they belong to, and by
  // their own id when that invoice is not found.
  if (kind.label == nullptr) {
    const std::string invoice = text_of(row, "invoice_id");
    Statement& s = statement("SELECT invoice_number FROM invoices WHERE id = ?1");
    const std::string number = optional_text(s.bind(1, invoice)).value_or(std::string());
    if (!number.empty()) return number;
  }
  return text_of(row, "id");
}

// "UNK-INV-" and the first eight characters of the id, unless another row holds that number already
// (two ids sharing their first eight characters): then the whole id, then a counter.
std::string ReceivedRows::free_invoice_number(const std::string& id) {
  std::vector<std::string> candidates = {"UNK-INV-" + upper(id.substr(0, 8)), "UNK-INV-" + upper(id)};
  for (int n = 2; n < 1000; ++n) candidates.push_back("UNK-INV-" + upper(id) + "-" + std::to_string(n));
  // Looks through the invoices of all workspaces, hidden ones included. An id starting with
  // "ab12cd34" first tries "UNK-INV-AB12CD34".
  Statement& s = statement("SELECT 1 FROM invoices WHERE invoice_number = ?1");
  for (const std::string& number : candidates) {
    const bool taken = has_row(s.bind(1, number));
    s.reset();
    if (!taken) return number;
  }
  return candidates.back();
}

// One statement per SQL text, prepared at first use. References handed out stay valid as the map
// grows, but equal texts share a statement, so a reader resets it before the next use.
Statement& ReceivedRows::statement(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) it = statements_.emplace(sql, must_prepare(db_, sql)).first;
  return it->second;
}

void ReceivedRows::exec(const char* sql) { must(statement(sql).run()); }

}  // namespace zellivant::host
