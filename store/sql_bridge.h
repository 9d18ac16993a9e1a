// The page's only way to its databases: load a database by URL, then run parameterised statements on it.
// Every method is safe to call from several threads at once and returns an Outcome; none throws.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/migrations.h"
#include "store/outcome.h"

struct sqlite3_stmt;

namespace zellivant::store {

class ConnectionPool;

class SqlBridge {
 public:
  // `config_dir` holds the database files; "sqlite:name.db" is config_dir/name.db.
  explicit SqlBridge(std::filesystem::path config_dir);
  ~SqlBridge();
  SqlBridge(const SqlBridge&) = delete;
  SqlBridge& operator=(const SqlBridge&) = delete;

  // Keeps `migrations` for `url` until a load of `url` applies them successfully; replaces an earlier list.
  void register_migrations(std::string url, std::vector<Migration> migrations);

  // {db}: creates the file and its directories if missing, opens a pool on it, applies the migrations still
  // registered for db (failing the load, and keeping them registered, when one fails), keeps the pool under
  // db in place of any earlier one. Success: db as a JSON string.
  // Before migrations are applied the file is inspected without writing to it: a file that is not a
  // database, whose ledger refuses the migrations, or that cannot be written fails the load untouched. An
  // existing file is copied (database_file.h) before the first migration is applied to it.
  Outcome load(const nlohmann::json& args);

  // {db}: why the last load of db failed, or null when it succeeded or none was tried:
  // {cause, path, message, backup}, where cause is a problem_name() ("other" for failures outside the
  // file), path the database file, message the failure's own text and backup the newest copy or null.
  Outcome load_failure(const nlohmann::json& args);

  // {db, query, values}: runs the single statement `query` with `values` bound to its parameters in order.
  // Success: [rowsAffected, lastInsertId].
  Outcome execute(const nlohmann::json& args);

  // {db, query, values}: like execute, but success is {columns, rows}: the result columns' names once, in
  // column order (a repeated name kept only at its last place), and each row as the array of its values in
  // that order. Large replies are mostly row data, so no row repeats the names.
  Outcome select(const nlohmann::json& args);

  // {db, query, values}: runs the single statement `query`, which must only read, with `values` bound, and
  // hands `row` the statement standing on each result row in turn; a failure of `row` ends the run and is
  // returned. Success: null. For host work that writes what the page would select (a report's rows into a
  // file) without the rows crossing the bridge.
  Outcome each_row(const nlohmann::json& args, const std::function<Status(sqlite3_stmt*)>& row);

  // {db?} (or null): forgets the pool of db, or every pool when db is absent; statements running on it finish
  // first. Fails when db names a database that is not loaded.
  // Success: true.
  Outcome close(const nlohmann::json& args);

  // {db, statements: [{query, values}, ...]}: runs the statements in order on one connection inside one
  // immediate transaction; the first failure rolls all of them back and is returned. Statements may not
  // begin or end transactions themselves. Success: one [rowsAffected, lastInsertId] per statement.
  Outcome transaction(const nlohmann::json& args);

  // Forgets every pool; for the end of the process.
  void close_all();

  // The pool loaded under `url`, or nullptr: for host work that must share the page's database (sync).
  std::shared_ptr<ConnectionPool> find_pool(const std::string& url);

 private:
  struct LoadFailure {
    std::string cause;
    std::filesystem::path file;
    std::string message;
  };

  // Opens, inspects and migrates `file` for `url`; the caller holds load_mutex_.
  Outcome load_file(const std::string& url, const std::filesystem::path& file);

  const std::filesystem::path config_dir_;
  std::mutex mutex_;  // guards pools_, migrations_ and failures_
  std::map<std::string, std::shared_ptr<ConnectionPool>> pools_;
  std::map<std::string, std::vector<Migration>> migrations_;
  std::map<std::string, LoadFailure> failures_;
  // Loads run one at a time, so a second load of a URL waits until the first has finished migrating it.
  std::mutex load_mutex_;
};

}  // namespace zellivant::store
