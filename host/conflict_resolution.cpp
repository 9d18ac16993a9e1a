#include "host/conflict_resolution.h"

#include <exception>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/sync_rows.h"
#include "store/statement.h"
#include "store/synced_kinds.h"

namespace zellivant::host {
namespace {

using Json = nlohmann::json;
using store::has_row;
using store::must;
using store::must_prepare;
using store::Statement;
using store::Transaction;

struct Entry {
  std::string workspace_id, kind, row_id, direction, reason;
  Json detail, theirs;
};

Json parsed(const std::string& text) {
  return text.empty() ? Json() : Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

std::optional<Entry> read_entry(sqlite3* db, int64_t id) {
  Statement s =
      must_prepare(db,
                   "SELECT workspace_id, kind, row_id, direction, reason, detail, theirs FROM sync_conflicts "
                   "WHERE id = ?1");
  if (!has_row(s.bind(1, id))) return std::nullopt;
  Entry entry{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), parsed(s.text(5)), parsed(s.text(6))};
  if (!entry.detail.is_object()) entry.detail = Json::object();
  return entry;
}

// Marks the local row to be sent again; `based_on`, when set, is the version it now counts as based on.
bool mark_dirty(sqlite3* db, const store::SyncedKind& kind, const std::string& id, const Json& based_on) {
  Statement s =
      must_prepare(db, std::string("UPDATE ") + kind.table +
                           " SET is_dirty = 1, last_synced_at = COALESCE(?2, last_synced_at) WHERE id = ?1");
  s.bind(1, id);
  if (based_on.is_string()) s.bind(2, based_on.get_ref<const std::string&>());
  must(s.run());
  return sqlite3_changes(db) > 0;
}

std::string watermark(sqlite3* db, const std::string& workspace_id) {
  Statement s = must_prepare(db, "SELECT COALESCE(last_synced_at, '') FROM workspaces WHERE id = ?1");
  return has_row(s.bind(1, workspace_id)) ? s.text(0) : std::string();
}

// Sets the listed `columns` of the local row to `values`, to be sent.
Status set_columns(sqlite3* db, const store::SyncedKind& kind, const std::string& id, const Json& columns,
                   const Json& values) {
  std::string sql = std::string("UPDATE ") + kind.table + " SET is_dirty = 1";
  std::vector<Json> bound;
  for (const Json& name : columns) {
    if (!name.is_string() || store::synced_column(kind, name.get<std::string>()) == nullptr) continue;
    bound.push_back(values.is_object() ? values.value(name.get<std::string>(), Json()) : Json());
    sql += ", \"" + name.get<std::string>() + "\" = ?" + std::to_string(bound.size() + 1);
  }
  Statement s = must_prepare(db, sql + " WHERE id = ?1");
  s.bind(1, id);
  for (size_t i = 0; i < bound.size(); ++i) bind_json(s, static_cast<int>(i + 2), bound[i]);
  if (Status set = s.run(); !set.ok()) return set;
  if (sqlite3_changes(db) == 0) return Status::failure("This desktop no longer has that row.");
  return Status::success();
}

Status resolve(sqlite3* db, const Entry& entry, const std::string& action, const std::string& now) {
  const store::SyncedKind* kind = store::synced_kind(entry.kind);
  if (kind == nullptr || !kind->sent) return Status::success();  // nothing here to act on
  if (entry.reason == "edited_on_both") {
    // The later value came with the answer that told of it (or a newer one since): taking it leaves the
    // row as it is; keeping mine sends this desktop's value again, and as the later request it wins.
    if (action != "mine") return Status::success();
    return set_columns(db, *kind, entry.row_id, entry.detail.value("columns", Json::array()),
                       entry.detail.value("mine", Json::object()));
  }
  const bool deleted_elsewhere = entry.reason == "deleted_elsewhere";
  // The service's version: a deletion stands for itself.
  Json theirs = entry.theirs;
  if (deleted_elsewhere && !theirs.is_object()) {
    theirs = {{"id", entry.row_id}, {"deleted_at", entry.detail.value("deletedAt", Json(now))}};
    if (kind->in_workspace) theirs["workspace_id"] = entry.workspace_id;
  }
  if (action == "mine" || (action == "retry" && entry.direction == "sent")) {
    // Based on the deletion it overrides, the service takes the row back.
    Json based_on;
    if (action == "mine" && deleted_elsewhere) {
      based_on = theirs.value("deleted_at", Json());
      if (entry.detail.contains("deletedAt")) based_on = entry.detail["deletedAt"];
    }
    if (!mark_dirty(db, *kind, entry.row_id, based_on))
      return Status::failure(
          "This desktop no longer has its own version of that row; take the service's instead.");
    return Status::success();
  }
  if (!theirs.is_object()) return Status::failure("The service's version of that row is not known here.");
  ReceivedRows received(
      db, entry.workspace_id, [now] { return now; }, nullptr);
  if (std::optional<Conflict> conflict = received.store(*kind, theirs, watermark(db, entry.workspace_id))) {
    if (action == "retry") {
      ConflictLog(db, entry.workspace_id, now).record(*conflict);
      return Status::success();
    }
    return Status::failure("The service's version cannot be stored here (" + conflict->reason + ").");
  }
  // The service kept this desktop's value: the one taken now must travel back to win there too.
  if (action == "theirs" && entry.direction == "sent" && !store::is_tombstone(theirs))
    mark_dirty(db, *kind, entry.row_id, Json());
  return Status::success();
}

}  // namespace

Status resolve_conflict(sqlite3* db, int64_t conflict_id, const std::string& action, const std::string& now) {
  if (action != "retry" && action != "mine" && action != "theirs")
    return Status::failure(
        "invalid arguments for cloud_resolve_conflict: action must be retry, mine or theirs");
  try {
    Transaction transaction = must(Transaction::begin(db));
    const std::optional<Entry> entry = read_entry(db, conflict_id);
    if (!entry) return Status::failure("That synchronisation conflict is no longer listed.");
    // Gone first: a retry that fails again records its entry anew.
    must(must_prepare(db, "DELETE FROM sync_conflicts WHERE id = ?1").bind(1, conflict_id).run());
    const Status done = resolve(db, *entry, action, now);
    if (!done.ok()) return done;
    return transaction.commit();
  } catch (const store::DatabaseError& failure) {
    return failure.failure();
  } catch (const std::exception& failure) {
    return Status::failure(failure.what());
  }
}

}  // namespace zellivant::host
