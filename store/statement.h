// The one way this code base talks SQL through the C API: a prepared statement with typed binding, a step
// that answers as a value, typed column reads; a transaction that rolls back unless committed; and the
// one convention for code that runs many statements where any database failure ends the whole task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <sqlite3.h>

#include "store/result.h"

namespace zellivant::store {

class Connection;

// What one step of a statement produced.
enum class Step { kRow, kDone };

// A prepared statement that is finalized when it goes out of scope. Not thread-safe, like its connection.
class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Prepares the first statement of `sql`; `*tail` (if given) receives the unparsed rest. Fails with the
  // SQLite text and extended result code. A text holding only white space or comments yields an empty
  // statement.
  static Result<Statement> prepare(sqlite3* db, std::string_view sql, std::string_view* tail = nullptr);
  static Result<Statement> prepare(Connection& connection, std::string_view sql);

  // Binds parameter `index` (from 1); texts and blobs are copied. A bind after a step starts the next
  // execution: the statement is reset first, keeping its other bindings.
  Statement& bind(int index, std::nullptr_t);
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  // NULL when absent.
  Statement& bind(int index, const std::optional<std::string>& text);
  Statement& bind_blob(int index, std::string_view bytes);

  // The next row, or the end; a failure carries the SQLite text and extended result code.
  Result<Step> step();
  // Steps to the end (rows are skipped), then resets and clears the bindings for the next use.
  Status run();
  // Ends the current execution (releasing its read lock) and clears the bindings.
  void reset();

  // Reads of the current row's columns (from 0). A NULL reads as 0 or an empty text.
  int column_count() const { return sqlite3_column_count(stmt_); }
  std::string column_name(int column) const { return sqlite3_column_name(stmt_, column); }
  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
  int type(int column) const { return sqlite3_column_type(stmt_, column); }
  bool is_null(int column) const { return type(column) == SQLITE_NULL; }
  int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  double real(int column) const { return sqlite3_column_double(stmt_, column); }
  std::string text(int column) const;
  std::string blob(int column) const;
  // The text, or nullopt for NULL.
  std::optional<std::string> optional_text(int column) const;

  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  void start_binding();
  Failure failure() const;

  sqlite3_stmt* stmt_ = nullptr;
  bool stepped_ = false;
};

// Runs `sql` (any number of statements, no parameters); fails with the SQLite text and result code.
Status exec(sqlite3* db, const char* sql);

// A transaction that rolls back when it goes out of scope unless commit() succeeded.
class [[nodiscard]] Transaction {
 public:
  enum class Lock {
    kDeferred,   // a read, or a write that may wait for the lock at its first write
    kImmediate,  // a write: takes the write lock now, so it cannot fail later for another writer
  };
  static Result<Transaction> begin(sqlite3* db, Lock lock = Lock::kImmediate);
  ~Transaction();
  Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Commits; on failure the transaction is rolled back (by now or when the guard goes).
  Status commit();

 private:
  explicit Transaction(sqlite3* db) : db_(db) {}
  sqlite3* db_;  // null once committed
};

// A database failure inside a task of many statements (a synchronisation run, one request to the cloud
// service), where any failure ends the whole task. Thrown by must() and caught where the task began, which
// answers it as a value: it never leaves a module.
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(Failure failure) : std::runtime_error(failure.text), failure_(std::move(failure)) {}
  const Failure& failure() const { return failure_; }

 private:
  Failure failure_;
};

inline void must(const Status& status) {
  if (!status.ok()) throw DatabaseError(status.failure());
}

template <typename T>
T must(Result<T>&& result) {
  if (!result.ok()) throw DatabaseError(result.failure());
  return std::move(result).value();
}

// Statement::prepare and step() under the same convention: has_row() is true when a row came.
inline Statement must_prepare(sqlite3* db, std::string_view sql) { return must(Statement::prepare(db, sql)); }
inline bool has_row(Statement& statement) { return must(statement.step()) == Step::kRow; }

}  // namespace zellivant::store
