/*
 * Keeps one workspace's conflict rows together with an in-memory set of their keys. The
 * constructor loads the set, record() upserts a row and adds its key, and clear() consults the set
 * before touching the database. count() asks the table itself, so it sees rows from other
 * instances too.
 */
#include "host/sync_conflicts.h"

#include <optional>

#include "store/statement.h"

namespace zellivant::host {
namespace {

using store::has_row;
using store::must;
using store::must_prepare;
using store::Statement;

const char* direction_text(Direction direction) {
  return direction == Direction::kSent ? "sent" : "received";
}

}  // namespace

ConflictLog::ConflictLog(sqlite3* db, std::string workspace_id, std::string now)
    : db_(db), workspace_id_(std::move(workspace_id)), now_(std::move(now)) {
  Statement s =
      must_prepare(db_, "SELECT kind, row_id, direction FROM sync_conflicts WHERE workspace_id = ?1");
  s.bind(1, workspace_id_);
  while (has_row(s)) {
    // Text other than "sent" loads as kReceived.
    open_.emplace(s.text(0), s.text(1),
                  static_cast<int>(s.text(2) == "sent" ? Direction::kSent : Direction::kReceived));
  }
}

void ConflictLog::record(const Conflict& conflict) {
  Statement s =
      must_prepare(db_,
                   "INSERT INTO sync_conflicts (workspace_id, kind, row_id, direction, reason, detail, "
                   "label, theirs, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                   "ON CONFLICT (workspace_id, kind, row_id, direction) DO UPDATE SET "
                   "reason = excluded.reason, detail = excluded.detail, label = excluded.label, "
                   "theirs = excluded.theirs, created_at = excluded.created_at");
  // A null `theirs` is stored as SQL NULL, not as the JSON text "null" that dump() would give.
  s.bind(1, workspace_id_)
      .bind(2, conflict.kind)
      .bind(3, conflict.row_id)
      .bind(4, direction_text(conflict.direction))
      .bind(5, conflict.reason)
      .bind(6, conflict.detail.dump())
      .bind(7, conflict.label)
      .bind(8, conflict.theirs.is_null() ? std::nullopt : std::optional(conflict.theirs.dump()))
      .bind(9, now_);
  must(s.run());
  // Without this key, a later clear() on this object would return early and leave the new row in
  // the table.
  open_.emplace(conflict.kind, conflict.row_id, static_cast<int>(conflict.direction));
}

void ConflictLog::clear(const std::string& kind, const std::string& row_id, Direction direction) {
  // erase() gives 0 for a key not in the set, so a row without a conflict costs one lookup and no
  // SQL. An entry another ConflictLog recorded after this one was built is unknown here and stays.
  if (open_.erase({kind, row_id, static_cast<int>(direction)}) == 0) return;
  Statement s =
      must_prepare(db_,
                   "DELETE FROM sync_conflicts WHERE workspace_id = ?1 AND kind = ?2 AND row_id = ?3 "
                   "AND direction = ?4");
  s.bind(1, workspace_id_).bind(2, kind).bind(3, row_id).bind(4, direction_text(direction));
  must(s.run());
}

int ConflictLog::count() {
  Statement s = must_prepare(db_, "SELECT COUNT(*) FROM sync_conflicts WHERE workspace_id = ?1");
  s.bind(1, workspace_id_);
  return has_row(s) ? static_cast<int>(s.integer(0)) : 0;
}

}  // namespace zellivant::host
