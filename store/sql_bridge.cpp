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

// The text member `name` of `args`; a missing (or null) member is an error unless `optional`, when the
// answer is nullptr.
Result<const std::string*> text_member(const json& args, const char* name, bool optional) {
  if (!args.is_object()) return Result<const std::string*>::failure("arguments must be a JSON object");
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) {
    if (optional) return nullptr;
    return Result<const std::string*>::failure(std::string("missing argument: ") + name);
  }
  if (!it->is_string()) {
    return Result<const std::string*>::failure(std::string("argument ") + name + " must be a string");
  }
  return &it->get_ref<const std::string&>();
}

// Reads {query, values} from `object`; `where` names the object in error texts ("" for the arguments).
Result<Request> request_of(const json& object, const std::string& where) {
  const std::string prefix = where.empty() ? "" : where + ": ";
  if (!object.is_object()) return Result<Request>::failure(where + " must be a JSON object");
  Result<const std::string*> query = text_member(object, "query", false);
  if (!query.ok()) return Result<Request>::failure(prefix + query.error());
  Request request;
  request.query = query.value();
  const auto values = object.find("values");
  if (values != object.end() && !values->is_null()) {
    if (!values->is_array()) return Result<Request>::failure(prefix + "argument values must be an array");
    request.values = &*values;
  }
  return request;
}

// Reads the arguments' own {query, values} into `*request`.
Status parse_request(const json& args, Request* request) {
  Result<Request> parsed = request_of(args, "");
  if (!parsed.ok()) return parsed.failure();
  *request = parsed.value();
  return Status::success();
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
    std::string_view tail;
    Result<Statement> next = Statement::prepare(db, rest, &tail);
    if (!next.ok() || next.value() || tail.size() >= rest.size()) return false;
    rest = tail;
  }
  return true;
}

Status bind(sqlite3* db, sqlite3_stmt* stmt, int index, const json& value) {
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
  if (rc != SQLITE_OK) return Status::failure(sqlite3_errmsg(db), rc);
  return Status::success();
}

// Steps `stmt` to its end, handing each row to `row`; the first failure, of a step or of `row`, ends it.
template <typename RowFn>
Status step_rows(Statement& stmt, RowFn&& row) {
  for (;;) {
    Result<Step> stepped = stmt.step();
    if (!stepped.ok()) return stepped.failure();
    if (stepped.value() == Step::kDone) return Status::success();
    if (Status handled = row(stmt); !handled.ok()) return handled;
  }
}

// Prepares the one statement of `request` and binds its values.
Result<Statement> prepare_bound(sqlite3* db, const Request& request) {
  std::string_view tail;
  Result<Statement> stmt = Statement::prepare(db, *request.query, &tail);
  if (!stmt.ok()) return stmt;
  if (!stmt.value()) return Result<Statement>::failure("query holds no statement");
  if (!only_filler(db, tail)) return Result<Statement>::failure("query must hold exactly one statement");
  const size_t given = request.values != nullptr ? request.values->size() : 0;
  const int expected = sqlite3_bind_parameter_count(stmt.value().get());
  if (given != static_cast<size_t>(expected))
    return Result<Statement>::failure(value_count_error(expected, given));
  for (size_t i = 0; i < given; ++i) {
    Status bound = bind(db, stmt.value().get(), static_cast<int>(i) + 1, (*request.values)[i]);
    if (!bound.ok()) return bound.failure();
  }
  return stmt;
}

// Runs `request` to completion and appends [rowsAffected, lastInsertId] to `writer`.
Status run_execute(sqlite3* db, const Request& request, JsonWriter* writer) {
  Result<Statement> prepared = prepare_bound(db, request);
  if (!prepared.ok()) return prepared.failure();
  Statement& stmt = prepared.value();
  const int64_t changes_before = sqlite3_total_changes64(db);
  if (Status ran = step_rows(stmt, [](const Statement&) { return Status::success(); }); !ran.ok()) return ran;
  // sqlite3_changes64 still reports an earlier statement after one that changed nothing (a SELECT, DDL).
  const int64_t affected = sqlite3_total_changes64(db) != changes_before ? sqlite3_changes64(db) : 0;
  writer->begin_array();
  writer->integer(affected);
  writer->integer(sqlite3_last_insert_rowid(db));
  writer->end_array();
  return Status::success();
}

// How one result column is written into the row objects; worked out once per statement, not per row.
struct ColumnPlan {
  int index;
  std::string name;
  // Declared BOOLEAN: an integer is written as true/false and anything else but NULL cannot be decoded.
  bool boolean;
  std::string declared_type;
};

// The columns a row carries, in order. When two columns share a name the later one wins, as it would when
// the page built an object with a repeated member, so the names the reply lists are unique.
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

// Appends one row as the array of its values in column order; fails when a BOOLEAN column holds something
// other than an integer.
Status write_row(sqlite3_stmt* stmt, const std::vector<ColumnPlan>& columns, JsonWriter* writer) {
  writer->begin_array();
  for (const ColumnPlan& column : columns) {
    const int i = column.index;
    const int type = sqlite3_column_type(stmt, i);
    if (column.boolean && type != SQLITE_NULL) {
      if (type != SQLITE_INTEGER) return Status::failure("unsupported datatype: " + column.declared_type);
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
  writer->end_array();
  return Status::success();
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

// The part every statement command shares: reads `db` from `args`, lets `parse` read the rest (a failure
// refuses the call before any connection is taken), leases a connection of the pool `find_pool` gives for
// db and runs `body` on it; the lease goes back to the pool when this returns. Never throws.
Outcome with_connection(const json& args, const FindPool& find_pool, const std::function<Status()>& parse,
                        const std::function<Outcome(Connection&)>& body) {
  return guarded([&] {
    Result<const std::string*> url = text_member(args, "db", false);
    if (!url.ok()) return Outcome::failure(url.failure());
    if (Status parsed = parse(); !parsed.ok()) return Outcome::failure(parsed.failure());
    const std::shared_ptr<ConnectionPool> pool = find_pool(*url.value());
    if (pool == nullptr) return Outcome::failure("database " + *url.value() + " not loaded");
    Result<ConnectionPool::Lease> connection = pool->acquire();
    if (!connection.ok()) return Outcome::failure(connection.failure());
    return body(*connection.value());
  });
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
    Result<const std::string*> db = text_member(args, "db", false);
    if (!db.ok()) return Outcome::failure(db.failure());
    const std::string* url = db.value();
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
  Status ready = Status::success();
  {
    Result<ConnectionPool::Lease> connection = pool->acquire();
    if (!connection.ok()) {
      ready = connection.failure();
    } else if (registered) {
      Result<std::vector<int64_t>> migrated = apply_migrations(connection.value()->handle(), migrations);
      if (!migrated.ok()) ready = migrated.failure();
    }
  }
  if (!ready.ok()) {
    forget_created_file();
    return fail(problem_of_sqlite_code(ready.failure().code), ready.error());
  }
  {
    std::lock_guard lock(mutex_);
    pools_[url] = std::move(pool);
    failures_.erase(url);
  }
  return Outcome::success(json(url));
}

Outcome SqlBridge::load_failure(const json& args) {
  return guarded([&] {
    Result<const std::string*> url = text_member(args, "db", false);
    if (!url.ok()) return Outcome::failure(url.failure());
    LoadFailure failure;
    {
      std::lock_guard lock(mutex_);
      const auto it = failures_.find(*url.value());
      if (it == failures_.end()) return Outcome::success(nullptr);
      failure = it->second;
    }
    const std::optional<std::filesystem::path> backup = newest_backup(failure.file);
    // Paths and messages come from the file system and SQLite: never let a stray byte fail the reply.
    const json answer = {{"cause", failure.cause},
                         {"path", failure.file.string()},
                         {"message", failure.message},
                         {"backup", backup ? json(backup->string()) : json(nullptr)}};
    return Outcome::success_text(answer.dump(-1, ' ', false, json::error_handler_t::replace));
  });
}

Outcome SqlBridge::execute(const json& args) {
  Request request;
  return with_connection(
      args, [this](const std::string& url) { return find_pool(url); },
      [&] { return parse_request(args, &request); },
      [&](Connection& connection) {
        std::string result;
        JsonWriter writer(&result);
        if (Status ran = run_execute(connection.handle(), request, &writer); !ran.ok()) {
          return Outcome::failure(ran.failure());
        }
        return Outcome::success_text(std::move(result));
      });
}

Outcome SqlBridge::select(const json& args) {
  Request request;
  return with_connection(
      args, [this](const std::string& url) { return find_pool(url); },
      [&] { return parse_request(args, &request); },
      [&](Connection& connection) {
        sqlite3* db = connection.handle();
        Result<Statement> prepared = prepare_bound(db, request);
        if (!prepared.ok()) return Outcome::failure(prepared.failure());
        Statement& stmt = prepared.value();
        const std::vector<ColumnPlan> columns = plan_columns(stmt.get());
        std::string result;
        JsonWriter writer(&result);
        writer.begin_object();
        writer.key("columns");
        writer.begin_array();
        for (const ColumnPlan& column : columns) writer.string(column.name);
        writer.end_array();
        writer.key("rows");
        writer.begin_array();
        const Status written =
            step_rows(stmt, [&](const Statement& row) { return write_row(row.get(), columns, &writer); });
        if (!written.ok()) return Outcome::failure(written.failure());
        writer.end_array();
        writer.end_object();
        return Outcome::success_text(std::move(result));
      });
}

Outcome SqlBridge::each_row(const json& args, const std::function<Status(sqlite3_stmt*)>& row) {
  Request request;
  return with_connection(
      args, [this](const std::string& url) { return find_pool(url); },
      [&] { return parse_request(args, &request); },
      [&](Connection& connection) {
        sqlite3* db = connection.handle();
        Result<Statement> prepared = prepare_bound(db, request);
        if (!prepared.ok()) return Outcome::failure(prepared.failure());
        Statement& stmt = prepared.value();
        if (!sqlite3_stmt_readonly(stmt.get())) return Outcome::failure("the statement must only read");
        const Status handled = step_rows(stmt, [&](const Statement& current) { return row(current.get()); });
        if (!handled.ok()) return Outcome::failure(handled.failure());
        return Outcome::success(nullptr);
      });
}

Outcome SqlBridge::close(const json& args) {
  return guarded([&] {
    const std::string* url = nullptr;
    if (!args.is_null()) {
      Result<const std::string*> db = text_member(args, "db", true);
      if (!db.ok()) return Outcome::failure(db.failure());
      url = db.value();
    }
    if (url == nullptr) {
      close_all();
      return Outcome::success(true);
    }
    std::lock_guard lock(mutex_);
    if (pools_.erase(*url) == 0) return Outcome::failure("database " + *url + " not loaded");
    return Outcome::success(true);
  });
}

Outcome SqlBridge::transaction(const json& args) {
  std::vector<Request> requests;
  return with_connection(
      args, [this](const std::string& url) { return find_pool(url); },
      [&]() -> Status {
        const auto statements = args.find("statements");
        if (statements == args.end() || !statements->is_array()) {
          return Status::failure("argument statements must be an array");
        }
        // Every statement is checked for shape before any runs, so a malformed call has no effect.
        requests.clear();
        for (size_t i = 0; i < statements->size(); ++i) {
          Result<Request> request = request_of((*statements)[i], "statements[" + std::to_string(i) + "]");
          if (!request.ok()) return request.failure();
          requests.push_back(request.value());
        }
        return Status::success();
      },
      [&](Connection& connection) {
        sqlite3* db = connection.handle();
        Status done = connection.exec("BEGIN IMMEDIATE");
        if (!done.ok()) return Outcome::failure(done.failure());
        std::string result;
        JsonWriter writer(&result);
        writer.begin_array();
        {
          const TransactionControlDenied denied(db);
          for (const Request& request : requests) {
            done = run_execute(db, request, &writer);
            if (!done.ok()) break;
          }
        }
        if (done.ok()) done = connection.exec("COMMIT");
        if (!done.ok()) {
          if (sqlite3_get_autocommit(db) == 0) (void)connection.exec("ROLLBACK");
          return Outcome::failure(done.failure());
        }
        writer.end_array();
        return Outcome::success_text(std::move(result));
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
