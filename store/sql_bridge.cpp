#include "store/sql_bridge.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <system_error>
#include <utility>

#include "store/connection.h"
#include "store/connection_pool.h"
#include "store/database_file.h"
#include "store/json_writer.h"
#include "store/migrator.h"

namespace zellivant::store {
namespace {

using nlohmann::json;

constexpr std::string_view kScheme = "sqlite:";
// Enough for the page's concurrent callers (screens plus the sync timer); writers queue on the file lock
// anyway.
constexpr size_t kPoolSize = 4;

// One statement as the page sends it; `values` is null when the page sent none.
struct Request {
  const std::string* query = nullptr;
  const json* values = nullptr;
};

// Runs `body`, turning any exception into a failure so that nothing escapes to the command bridge.
Outcome guarded(const std::function<Outcome()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return Outcome::failure(std::string("internal error: ") + e.what());
  } catch (...) {
    return Outcome::failure("internal error");
  }
}

// Reads the text member `name` into `*out`; a missing (or null) member is an error unless `optional`, when
// `*out` stays nullptr.
bool text_member(const json& args, const char* name, bool optional, const std::string** out,
                 std::string* error) {
  *out = nullptr;
  if (!args.is_object()) {
    *error = "arguments must be a JSON object";
    return false;
  }
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) {
    if (optional) return true;
    *error = std::string("missing argument: ") + name;
    return false;
  }
  if (!it->is_string()) {
    *error = std::string("argument ") + name + " must be a string";
    return false;
  }
  *out = &it->get_ref<const std::string&>();
  return true;
}

// Reads {query, values} from `object`; `where` names the object in error texts ("" for the arguments).
bool request_of(const json& object, const std::string& where, Request* request, std::string* error) {
  if (!object.is_object()) {
    *error = where + " must be a JSON object";
    return false;
  }
  if (!text_member(object, "query", false, &request->query, error)) {
    if (!where.empty()) *error = where + ": " + *error;
    return false;
  }
  const auto values = object.find("values");
  if (values != object.end() && !values->is_null()) {
    if (!values->is_array()) {
      *error = (where.empty() ? "" : where + ": ") + "argument values must be an array";
      return false;
    }
    request->values = &*values;
  }
  return true;
}

std::string value_count_error(int expected, size_t got) {
  return "statement expects " + std::to_string(expected) + (expected == 1 ? " value" : " values") + ", got " +
         std::to_string(got);
}

// True when `rest` holds nothing but white space, semicolons and comments.
bool only_filler(sqlite3* db, std::string_view rest) {
  while (!rest.empty()) {
    const size_t start = rest.find_first_not_of(" \t\r\n\f\v;");
    if (start == std::string_view::npos) return true;
    rest.remove_prefix(start);
    // Comments are best recognised by the parser itself: an empty prepare consumes them.
    std::string error;
    std::string_view tail;
    Statement next = Statement::prepare(db, rest, &error, &tail);
    if (!error.empty() || next || tail.size() >= rest.size()) return false;
    rest = tail;
  }
  return true;
}

bool bind(sqlite3* db, sqlite3_stmt* stmt, int index, const json& value, std::string* error) {
  int rc;
  switch (value.type()) {
    case json::value_t::null:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      // The arguments outlive the statement, so SQLite may read the text in place.
      rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
      break;
    }
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      // Every number is a double, as in the page; column affinity turns whole numbers back into integers.
      rc = sqlite3_bind_double(stmt, index, value.get<double>());
      break;
    case json::value_t::binary: {
      const auto& bytes = value.get_binary();
      rc = sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_STATIC);
      break;
    }
    default: {
      // Flags, arrays and objects are stored as their JSON text.
      const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
      rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
  if (rc != SQLITE_OK) *error = sqlite3_errmsg(db);
  return rc == SQLITE_OK;
}

// Prepares the one statement of `request` and binds its values; an empty statement plus `*error` on failure.
Statement prepare_bound(sqlite3* db, const Request& request, std::string* error) {
  std::string_view tail;
  Statement stmt = Statement::prepare(db, *request.query, error, &tail);
  if (!error->empty()) return Statement();
  if (!stmt) {
    *error = "query holds no statement";
    return Statement();
  }
  if (!only_filler(db, tail)) {
    *error = "query must hold exactly one statement";
    return Statement();
  }
  const size_t given = request.values != nullptr ? request.values->size() : 0;
  const int expected = sqlite3_bind_parameter_count(stmt.get());
  if (given != static_cast<size_t>(expected)) {
    *error = value_count_error(expected, given);
    return Statement();
  }
  for (size_t i = 0; i < given; ++i) {
    if (!bind(db, stmt.get(), static_cast<int>(i) + 1, (*request.values)[i], error)) return Statement();
  }
  return stmt;
}

// Runs `request` to completion and appends [rowsAffected, lastInsertId] to `writer`.
bool run_execute(sqlite3* db, const Request& request, JsonWriter* writer, std::string* error) {
  Statement stmt = prepare_bound(db, request, error);
  if (!stmt) return false;
  const int64_t changes_before = sqlite3_total_changes64(db);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  // sqlite3_changes64 still reports an earlier statement after one that changed nothing (a SELECT, DDL).
  const int64_t affected = sqlite3_total_changes64(db) != changes_before ? sqlite3_changes64(db) : 0;
  writer->begin_array();
  writer->integer(affected);
  writer->integer(sqlite3_last_insert_rowid(db));
  writer->end_array();
  return true;
}

// How one result column is written into the row objects; worked out once per statement, not per row.
struct ColumnPlan {
  int index;
  std::string name;
  // Declared BOOLEAN: an integer is written as true/false and anything else but NULL cannot be decoded.
  bool boolean;
  std::string declared_type;
};

// The columns a row object carries, in order. When two columns share a name the later one wins, as it would
// when the page parsed an object with a repeated member, and the object keeps unique member names.
std::vector<ColumnPlan> plan_columns(sqlite3_stmt* stmt) {
  const int count = sqlite3_column_count(stmt);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.emplace_back(sqlite3_column_name(stmt, i));
  std::vector<ColumnPlan> columns;
  for (int i = 0; i < count; ++i) {
    bool shadowed = false;
    for (int k = i + 1; k < count && !shadowed; ++k) shadowed = names[i] == names[k];
    if (shadowed) continue;
    const char* declared = sqlite3_column_decltype(stmt, i);
    columns.push_back({i, std::move(names[i]),
                       declared != nullptr && sqlite3_stricmp(declared, "BOOLEAN") == 0,
                       declared != nullptr ? declared : ""});
  }
  return columns;
}

// Appends one row object; fails when a BOOLEAN column holds something other than an integer.
bool write_row(sqlite3_stmt* stmt, const std::vector<ColumnPlan>& columns, JsonWriter* writer,
               std::string* error) {
  writer->begin_object();
  for (const ColumnPlan& column : columns) {
    const int i = column.index;
    writer->key(column.name);
    const int type = sqlite3_column_type(stmt, i);
    if (column.boolean && type != SQLITE_NULL) {
      if (type != SQLITE_INTEGER) {
        *error = "unsupported datatype: " + column.declared_type;
        return false;
      }
      writer->boolean(sqlite3_column_int64(stmt, i) != 0);
      continue;
    }
    switch (type) {
      case SQLITE_INTEGER:
        writer->integer(sqlite3_column_int64(stmt, i));
        break;
      case SQLITE_FLOAT:
        writer->number(sqlite3_column_double(stmt, i));
        break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        writer->string(std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
        break;
      }
      case SQLITE_BLOB: {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
        const int size = sqlite3_column_bytes(stmt, i);
        writer->begin_array();
        for (int k = 0; k < size; ++k) writer->integer(bytes[k]);
        writer->end_array();
        break;
      }
      default:
        writer->null();
    }
  }
  writer->end_object();
  return true;
}

// Refuses, at prepare time, statements that would begin, commit or roll back the bridge's own transaction.
int deny_transaction_control(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_TRANSACTION ? SQLITE_DENY : SQLITE_OK;
}

// Denies transaction control on `db` while it lives. The connection goes back to its pool afterwards, so the
// authorizer must be gone however the statements end, thrown exceptions included.
class TransactionControlDenied {
 public:
  explicit TransactionControlDenied(sqlite3* db) : db_(db) {
    sqlite3_set_authorizer(db_, deny_transaction_control, nullptr);
  }
  ~TransactionControlDenied() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
  TransactionControlDenied(const TransactionControlDenied&) = delete;
  TransactionControlDenied& operator=(const TransactionControlDenied&) = delete;

 private:
  sqlite3* db_;
};

// Finds the pool loaded under a URL; null when none is.
using FindPool = std::function<std::shared_ptr<ConnectionPool>(const std::string&)>;

// The part every statement command shares: reads `db` from `args`, lets `parse` read the rest (false plus
// `*error` refuses the call before any connection is taken), leases a connection of the pool `find_pool`
// gives for db and runs `body` on it; the lease goes back to the pool when this returns. Never throws.
Outcome with_connection(const json& args, const FindPool& find_pool,
                        const std::function<bool(std::string* error)>& parse,
                        const std::function<Outcome(Connection&)>& body) {
  return guarded([&] {
    const std::string* url = nullptr;
    std::string error;
    if (!text_member(args, "db", false, &url, &error) || !parse(&error)) return Outcome::failure(error);
    const std::shared_ptr<ConnectionPool> pool = find_pool(*url);
    if (pool == nullptr) return Outcome::failure("database " + *url + " not loaded");
    ConnectionPool::Lease connection = pool->acquire(&error);
    if (!connection) return Outcome::failure(error);
    return body(*connection);
  });
}

std::string json_string(std::string_view text) {
  std::string out;
  JsonWriter(&out).string(text);
  return out;
}

}  // namespace

SqlBridge::SqlBridge(std::filesystem::path config_dir) : config_dir_(std::move(config_dir)) {}

SqlBridge::~SqlBridge() = default;

void SqlBridge::register_migrations(std::string url, std::vector<Migration> migrations) {
  std::lock_guard lock(mutex_);
  migrations_[std::move(url)] = std::move(migrations);
}

std::shared_ptr<ConnectionPool> SqlBridge::find_pool(const std::string& url) {
  std::lock_guard lock(mutex_);
  const auto it = pools_.find(url);
  return it != pools_.end() ? it->second : nullptr;
}

Outcome SqlBridge::load(const json& args) {
  return guarded([&] {
    const std::string* url = nullptr;
    std::string error;
    if (!text_member(args, "db", false, &url, &error)) return Outcome::failure(error);
    if (!url->starts_with(kScheme)) return Outcome::failure("invalid connection url: " + *url);
    // The name is taken as a file inside the configuration directory and never leaves it.
    const std::filesystem::path name(url->substr(kScheme.size()));
    bool escapes = name.empty() || name.has_root_path();
    for (const auto& part : name) escapes = escapes || part == "..";
    if (escapes) return Outcome::failure("invalid connection url: " + *url);

    std::lock_guard load_lock(load_mutex_);
    return load_file(*url, config_dir_ / name);
  });
}

Outcome SqlBridge::load_file(const std::string& url, const std::filesystem::path& file) {
  std::vector<Migration> migrations;
  bool registered = false;
  {
    std::lock_guard lock(mutex_);
    if (auto it = migrations_.find(url); it != migrations_.end()) {
      migrations = std::move(it->second);
      migrations_.erase(it);
      registered = true;
    }
  }
  std::error_code ec;
  const bool existed = std::filesystem::exists(file, ec);
  std::shared_ptr<ConnectionPool> pool;

  const auto fail = [&](FileProblem problem, std::string message) {
    std::lock_guard lock(mutex_);
    // Kept for the next load, which retries, so every load fails the same way until the cause is gone.
    if (registered) migrations_.emplace(url, std::move(migrations));
    failures_[url] = {std::string(problem_name(problem)), file, message};
    return Outcome::failure(std::move(message));
  };
  // A file this load created and could not even initialise would read as an empty, broken copy next time.
  const auto forget_created_file = [&] {
    pool.reset();
    std::error_code ignored;
    if (existed || std::filesystem::file_size(file, ignored) != 0 || ignored) return;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      std::filesystem::remove(file.string() + suffix, ignored);
    }
  };

  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    return fail(problem_of_errno(ec.value()),
                "cannot create directory " + file.parent_path().string() + ": " + ec.message());
  }
  if (registered) {
    // Looked at without writing: a file refused here is left exactly as it was.
    const Inspection inspection = inspect_database_file(file, migrations);
    if (inspection.error) return fail(inspection.error.problem, inspection.error.message);
    if (inspection.holds_schema && !inspection.pending.empty()) {
      const FileError copied = back_up_before_upgrade(file, inspection.pending.front());
      if (copied) return fail(copied.problem, copied.message);
    }
  }

  pool = ConnectionPool::create(file, kPoolSize);
  std::string error;
  int code = SQLITE_OK;
  {
    ConnectionPool::Lease connection = pool->acquire(&error, &code);
    if (connection && registered) {
      Outcome migrated = apply_migrations(connection->handle(), migrations, &code);
      if (!migrated.ok()) error = migrated.error();
    }
  }
  if (!error.empty()) {
    forget_created_file();
    return fail(problem_of_sqlite_code(code), error);
  }
  {
    std::lock_guard lock(mutex_);
    pools_[url] = std::move(pool);
    failures_.erase(url);
  }
  return Outcome::success(json_string(url));
}

Outcome SqlBridge::load_failure(const json& args) {
  return guarded([&] {
    const std::string* url = nullptr;
    std::string error;
    if (!text_member(args, "db", false, &url, &error)) return Outcome::failure(error);
    LoadFailure failure;
    {
      std::lock_guard lock(mutex_);
      const auto it = failures_.find(*url);
      if (it == failures_.end()) return Outcome::success("null");
      failure = it->second;
    }
    const std::optional<std::filesystem::path> backup = newest_backup(failure.file);
    std::string out;
    JsonWriter writer(&out);
    writer.begin_object();
    writer.key("cause");
    writer.string(failure.cause);
    writer.key("path");
    writer.string(failure.file.string());
    writer.key("message");
    writer.string(failure.message);
    writer.key("backup");
    if (backup) {
      writer.string(backup->string());
    } else {
      writer.null();
    }
    writer.end_object();
    return Outcome::success(std::move(out));
  });
}

Outcome SqlBridge::execute(const json& args) {
  Request request;
  return with_connection(
      args, [this](const std::string& url) { return find_pool(url); },
      [&](std::string* error) { return request_of(args, "", &request, error); },
      [&](Connection& connection) {
        std::string result;
        std::string error;
        JsonWriter writer(&result);
        if (!run_execute(connection.handle(), request, &writer, &error)) return Outcome::failure(error);
        return Outcome::success(std::move(result));
      });
}

Outcome SqlBridge::select(const json& args) {
  Request request;
  return with_connection(
      args, [this](const std::string& url) { return find_pool(url); },
      [&](std::string* error) { return request_of(args, "", &request, error); },
      [&](Connection& connection) {
        sqlite3* db = connection.handle();
        std::string error;
        Statement stmt = prepare_bound(db, request, &error);
        if (!stmt) return Outcome::failure(error);
        const std::vector<ColumnPlan> columns = plan_columns(stmt.get());
        std::string result;
        JsonWriter writer(&result);
        writer.begin_array();
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
          if (!write_row(stmt.get(), columns, &writer, &error)) return Outcome::failure(error);
        }
        if (rc != SQLITE_DONE) return Outcome::failure(sqlite3_errmsg(db));
        writer.end_array();
        return Outcome::success(std::move(result));
      });
}

Outcome SqlBridge::close(const json& args) {
  return guarded([&] {
    const std::string* url = nullptr;
    std::string error;
    if (!args.is_null() && !text_member(args, "db", true, &url, &error)) return Outcome::failure(error);
    if (url == nullptr) {
      close_all();
      return Outcome::success("true");
    }
    std::lock_guard lock(mutex_);
    if (pools_.erase(*url) == 0) return Outcome::failure("database " + *url + " not loaded");
    return Outcome::success("true");
  });
}

Outcome SqlBridge::transaction(const json& args) {
  std::vector<Request> requests;
  return with_connection(
      args, [this](const std::string& url) { return find_pool(url); },
      [&](std::string* error) {
        const auto statements = args.find("statements");
        if (statements == args.end() || !statements->is_array()) {
          *error = "argument statements must be an array";
          return false;
        }
        // Every statement is checked for shape before any runs, so a malformed call has no effect.
        requests.resize(statements->size());
        for (size_t i = 0; i < requests.size(); ++i) {
          if (!request_of((*statements)[i], "statements[" + std::to_string(i) + "]", &requests[i], error)) {
            return false;
          }
        }
        return true;
      },
      [&](Connection& connection) {
        sqlite3* db = connection.handle();
        std::string error = connection.exec("BEGIN IMMEDIATE");
        if (!error.empty()) return Outcome::failure(error);
        std::string result;
        JsonWriter writer(&result);
        writer.begin_array();
        bool ok = true;
        {
          const TransactionControlDenied denied(db);
          for (const Request& request : requests) {
            ok = run_execute(db, request, &writer, &error);
            if (!ok) break;
          }
        }
        if (ok) {
          error = connection.exec("COMMIT");
          ok = error.empty();
        }
        if (!ok) {
          if (sqlite3_get_autocommit(db) == 0) connection.exec("ROLLBACK");
          return Outcome::failure(error);
        }
        writer.end_array();
        return Outcome::success(std::move(result));
      });
}

void SqlBridge::close_all() {
  std::map<std::string, std::shared_ptr<ConnectionPool>> pools;
  {
    std::lock_guard lock(mutex_);
    pools.swap(pools_);
  }
  // The pools (and their idle connections) go here, outside the lock; connections on loan close on return.
}

}  // namespace zellivant::store
