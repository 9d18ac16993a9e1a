// The few SQLite steps every part of the cloud service's store repeats, throwing on a database failure
// (the server turns that into a 500 for the one request).
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include <sqlite3.h>

#include "store/connection.h"

namespace zellivant::cloud {

inline store::Statement prepare(sqlite3* db, const char* sql) {
  Result<store::Statement> statement = store::Statement::prepare(db, sql);
  if (!statement.ok()) throw std::runtime_error(statement.error());
  return std::move(statement).value();
}

// SQLITE_TRANSIENT makes SQLite copy the text, so a temporary may be bound. Parameters count from
// 1, while the columns of column_text count from 0.
inline void bind_value(store::Statement& s, int index, const std::string& text) {
  sqlite3_bind_text(s.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

inline void bind_value(store::Statement& s, int index, const std::optional<std::string>& text) {
  if (text) {
    bind_value(s, index, *text);
  } else {
    sqlite3_bind_null(s.get(), index);
  }
}

// NULL and empty text both come back as an empty string. The byte count is asked for after the
// text, since fetching the text may convert the value to UTF-8.
inline std::string column_text(store::Statement& s, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), index));
  return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(s.get(), index));
}

// For statements that return no rows: a row counts as a failure too. Resetting and clearing lets
// the caller bind and run the same statement again.
inline void step_done(sqlite3* db, store::Statement& s) {
  if (sqlite3_step(s.get()) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
  sqlite3_reset(s.get());
  sqlite3_clear_bindings(s.get());
}

inline int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A transaction that rolls back unless committed.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at once, so a competing writer shows up here and not halfway
  // through. When this throws, the destructor does not run.
  explicit Transaction(sqlite3* db) : db_(db) { run("BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    run("COMMIT");
    // Reached only when COMMIT succeeded; after a failed one the destructor still attempts the
    // rollback.
    done_ = true;
  }

 private:
  void run(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message != nullptr ? message : "database error";
      sqlite3_free(message);
      throw std::runtime_error(text);
    }
  }
  sqlite3* db_;
  bool done_ = false;
};

}  // namespace zellivant::cloud
