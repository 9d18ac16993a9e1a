// An owned SQLite connection configured the way every connection of this application must be. Not
// thread-safe: one thread uses a connection at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "store/result.h"
#include "store/statement.h"

namespace zellivant::store {

class Connection {
 public:
  // Whose schema the file holds.
  enum class Schema {
    kUntrusted,  // any file the page's SQL or a user's choice can reach: its schema may call no function
                 // SQLite deems unsafe there
    kOwn,        // a file only this program ever writes (the cloud service's store), whose indexes may read
                 // JSON with json_extract()
  };

  // Opens (creating if missing) the database file at `path` with foreign keys on, ATTACH disabled,
  // defensive mode on, the schema trusted as `schema` says, a 5 s busy timeout, WAL and synchronous=NORMAL.
  // Fails with the SQLite text and extended result code when the file cannot be opened or configured.
  static Result<std::unique_ptr<Connection>> open(const std::filesystem::path& path,
                                                  Schema schema = Schema::kUntrusted);

  // Opens the existing file at `path` for reading only, with the same confinement and busy timeout, and
  // changes nothing in it: no journal mode, no schema, no checkpoint on close. For looking at a file before
  // deciding to use it. Fails like open().
  static Result<std::unique_ptr<Connection>> open_read_only(const std::filesystem::path& path);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return db_; }

  // Runs `sql` (any number of statements, no parameters); fails with the SQLite text and result code.
  Status exec(const char* sql);

  // The connection's current error text.
  std::string error_text() const { return sqlite3_errmsg(db_); }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

}  // namespace zellivant::store
