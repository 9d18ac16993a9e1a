/*
 * Prepares, binds, steps and reads SQLite statements and guards transactions with a rollback. A
 * statement goes through prepare, bind, step and column reads; stepped_ records that an execution
 * has begun, so the next bind resets the handle first. Error texts belong to the connection and
 * are copied out right after the failing call. Transactions send BEGIN, COMMIT and ROLLBACK
 * through exec, and a null db_ means that nothing is left to undo.
 */
#include "store/statement.h"

#include "store/connection.h"

namespace zellivant::store {

Statement& Statement::operator=(Statement&& other) noexcept {
  // A self-move would finalize the handle and then keep using it.
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    stepped_ = std::exchange(other.stepped_, false);
  }
  return *this;
}

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql, std::string_view* tail) {
  sqlite3_stmt* stmt = nullptr;
  const char* rest = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, &rest);
  if (rc != SQLITE_OK) {
    Failure failure{sqlite3_errmsg(db), sqlite3_extended_errcode(db)};
    sqlite3_finalize(stmt);
    return failure;
  }
  // For "SELECT 1; SELECT 2" rest points past the first semicolon, at offset 9, so the tail is "
  // SELECT 2". It is a view into the caller's text and must not outlive it.
  if (tail != nullptr) *tail = sql.substr(static_cast<size_t>(rest - sql.data()));
  return Statement(stmt);
}

Result<Statement> Statement::prepare(Connection& connection, std::string_view sql) {
  return prepare(connection.handle(), sql);
}

// A bind fails only on a wrong index or out of memory, faults of the code that the next step reports.
void Statement::start_binding() {
  // SQLite answers SQLITE_MISUSE to a bind on a statement that was stepped and not reset, and the
  // old value would stay.
  if (!stepped_) return;
  sqlite3_reset(stmt_);
  stepped_ = false;
}

Statement& Statement::bind(int index, std::nullptr_t) {
  start_binding();
  sqlite3_bind_null(stmt_, index);
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  start_binding();
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  start_binding();
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  start_binding();

  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
  return text ? bind(index, std::string_view(*text)) : bind(index, nullptr);
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
  start_binding();
  sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  return *this;
}

Failure Statement::failure() const {
  sqlite3* db = sqlite3_db_handle(stmt_);
  return Failure{sqlite3_errmsg(db), sqlite3_extended_errcode(db)};
}

Result<Step> Statement::step() {
  // Set before the outcome is known: a failed step needs the reset before the next bind as well.
  stepped_ = true;
  switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW:
      return Step::kRow;
    case SQLITE_DONE:
      return Step::kDone;
    default:
      return failure();
  }
}

Status Statement::run() {
  Result<Step> stepped = step();
  while (stepped.ok() && stepped.value() == Step::kRow) stepped = step();
  // The text is read before the reset, which would keep the code but not always the message.
  Status status = stepped.ok() ? Status::success() : Status(stepped.failure());
  reset();
  return status;
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  stepped_ = false;
}

std::string Statement::text(int column) const {
  // Read before the byte count: this call may convert the value, as integer 42 to the text "42",
  // and sqlite3_column_bytes then answers 2. The string copies it because the pointer ends with
  // the next step.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return text == nullptr ? std::string()
                         : std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string Statement::blob(int column) const {
  // Null for a zero-length blob as well as for NULL, so both give an empty string.
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  return data == nullptr ? std::string()
                         : std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::string> Statement::optional_text(int column) const {
  // Asked before text(), since SQLite leaves the column type undefined after a conversion.
  if (is_null(column)) return std::nullopt;
  return text(column);
}

Status exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return Status::success();
  std::string text = message != nullptr ? message : sqlite3_errmsg(db);
  // The message is SQLite's allocation, freed after the copy; freeing null does nothing.
  sqlite3_free(message);
  return Status::failure(std::move(text), sqlite3_extended_errcode(db));
}

Result<Transaction> Transaction::begin(sqlite3* db, Lock lock) {
  const Status begun = exec(db, lock == Lock::kImmediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!begun.ok()) return begun.failure();
  return Transaction(db);
}

Transaction::~Transaction() {
  // A failed COMMIT may leave the transaction open or already rolled back; only an open one is undone.
  if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) (void)exec(db_, "ROLLBACK");
}

Status Transaction::commit() {
  Status committed = exec(db_, "COMMIT");
  if (committed.ok()) db_ = nullptr;
  return committed;
}

}  // namespace zellivant::store
