#include "host/sync_conflicts.h"

#include <stdexcept>

#include "store/connection.h"

namespace zellivant::host {
namespace {

using store::Statement;

const char* direction_text(Direction direction) {
  return direction == Direction::kSent ? "sent" : "received";
}

Statement prepare(sqlite3* db, const char* sql) {
  Result<Statement> statement = Statement::prepare(db, sql);
  if (!statement.ok()) throw std::runtime_error(statement.error());
  return std::move(statement).value();
}

void bind_text(Statement& s, int index, const std::string& text) {
  sqlite3_bind_text(s.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void step(sqlite3* db, Statement& s) {
  if (sqlite3_step(s.get()) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

}  // namespace

ConflictLog::ConflictLog(sqlite3* db, std::string workspace_id, std::string now)
    : db_(db), workspace_id_(std::move(workspace_id)), now_(std::move(now)) {
  Statement s = prepare(db_, "SELECT kind, row_id, direction FROM sync_conflicts WHERE workspace_id = ?1");
  bind_text(s, 1, workspace_id_);
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    const std::string direction = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 2));
    open_.emplace(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)),
                  reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)),
                  static_cast<int>(direction == "sent" ? Direction::kSent : Direction::kReceived));
  }
}

void ConflictLog::record(const Conflict& conflict) {
  Statement s = prepare(db_,
                        "INSERT INTO sync_conflicts (workspace_id, kind, row_id, direction, reason, detail, "
                        "label, theirs, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                        "ON CONFLICT (workspace_id, kind, row_id, direction) DO UPDATE SET "
                        "reason = excluded.reason, detail = excluded.detail, label = excluded.label, "
                        "theirs = excluded.theirs, created_at = excluded.created_at");
  bind_text(s, 1, workspace_id_);
  bind_text(s, 2, conflict.kind);
  bind_text(s, 3, conflict.row_id);
  bind_text(s, 4, direction_text(conflict.direction));
  bind_text(s, 5, conflict.reason);
  bind_text(s, 6, conflict.detail.dump());
  bind_text(s, 7, conflict.label);
  if (conflict.theirs.is_null()) {
    sqlite3_bind_null(s.get(), 8);
  } else {
    bind_text(s, 8, conflict.theirs.dump());
  }
  bind_text(s, 9, now_);
  step(db_, s);
  open_.emplace(conflict.kind, conflict.row_id, static_cast<int>(conflict.direction));
}

void ConflictLog::clear(const std::string& kind, const std::string& row_id, Direction direction) {
  if (open_.erase({kind, row_id, static_cast<int>(direction)}) == 0) return;
  Statement s = prepare(db_,
                        "DELETE FROM sync_conflicts WHERE workspace_id = ?1 AND kind = ?2 AND row_id = ?3 "
                        "AND direction = ?4");
  bind_text(s, 1, workspace_id_);
  bind_text(s, 2, kind);
  bind_text(s, 3, row_id);
  bind_text(s, 4, direction_text(direction));
  step(db_, s);
}

int ConflictLog::count() {
  Statement s = prepare(db_, "SELECT COUNT(*) FROM sync_conflicts WHERE workspace_id = ?1");
  bind_text(s, 1, workspace_id_);
  return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 0;
}

}  // namespace zellivant::host
