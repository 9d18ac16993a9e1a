// One synchronisation run that sends 10,000 dirty local rows and receives 10,000 rows from another
// device, against the local cloud service over HTTP on this machine; printed beside the time the SQLite
// C API takes to insert the same 20,000 rows in one transaction on a migrated database.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "cloud/cloud_store.h"
#include "cloud/server.h"
#include "host/cloud_client.h"
#include "host/sync_engine.h"
#include "store/connection.h"
#include "store/connection_pool.h"
#include "store/migrations.h"
#include "store/sql_bridge.h"
#include "store/time_stamp.h"

namespace {

using namespace zellivant;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Also called from the server thread; std::exit ends the whole process from there, so main does
// not stay waiting for an address.
[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "sync-bench: %s\n", why.c_str());
  std::exit(1);
}

// Hands over a statement that is known to be prepared, so the insert loops need no check of their
// own.
store::Statement prepared(sqlite3* db, const char* sql) {
  Result<store::Statement> statement = store::Statement::prepare(db, sql);
  if (!statement.ok()) fail(statement.error());
  return std::move(statement).value();
}

// The rows down are split evenly into 5,000 clients and 5,000 products, while the rows up are all
// products.
constexpr int kRowsEachWay = 10'000;
constexpr const char* kDb = "sqlite:local_erp.db";
constexpr const char* kWorkspace = "ws-bench";

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs one setup statement through the bridge and ends the program if it fails, since a missing
// user or workspace row would spoil the measurement.
void must(store::SqlBridge& sql, const std::string& query, Json values = Json::array()) {
  const Outcome outcome = sql.execute({{"db", kDb}, {"query", query}, {"values", std::move(values)}});
  if (!outcome.ok()) {
    std::fprintf(stderr, "sync-bench: %s: %s\n", query.c_str(), outcome.error().c_str());
    std::exit(1);
  }
}

// The number alone decides the content, so the cloud store and the raw insert receive identical
// clients. The account must be the id of an existing user.
Json remote_client(int i, const std::string& account) {
  return {{"id", "client-remote-" + std::to_string(i)},
          {"user_id", account},
          {"workspace_id", kWorkspace},
          {"name", "Client " + std::to_string(i)},
          {"email", "c" + std::to_string(i) + "@example.ma"},
          {"phone", "+212 522 00 00 00"},
          {"city", "Casablanca"},
          {"status", "ACTIVE"},
          {"created_at", "2026-01-01 00:00:00"},
          {"updated_at", "2026-01-01 00:00:00"}};
}

// Serves remote and local products alike; callers add large offsets to the number to keep sku
// values apart. Price and stock follow from it: i = 250 gives 260.5 and 50.
Json remote_product(int i) {
  return {{"id", "prod-remote-" + std::to_string(i)},
          {"workspace_id", kWorkspace},
          {"sku", "SKU" + std::to_string(i)},
          {"designation", "Product " + std::to_string(i)},
          {"base_price_ht", 10.5 + i},
          {"vat_rate", 0.2},
          {"unit", "pièce"},
          {"stock", i % 100},
          {"is_active", 1},
          {"created_at", "2026-01-01 00:00:00"},
          {"updated_at", "2026-01-01 00:00:00"}};
}

// The floor: the same 20,000 rows straight into a migrated database, one prepared statement per table,
// one transaction.
double raw_insert_ms(const std::filesystem::path& dir, const std::string& account) {
  store::SqlBridge sql(dir);
  // Registered before the load, so the raw database gets the same schema as the one that the sync
  // run writes to.
  sql.register_migrations(kDb, store::builtin_migrations());
  if (!sql.load({{"db", kDb}}).ok()) std::exit(1);
  must(sql, "INSERT INTO users (id, name, email, created_at, updated_at) VALUES (?, 'U', 'u@x', 'x', 'x')",
       {account});
  must(sql, "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES (?, 'W', 'x', 'x')",
       {kWorkspace});
  // Borrows a connection from the pool and then works on its bare handle, past the bridge. Locals
  // are destroyed in reverse order, so the statements go first, then the lease, then the bridge
  // that owns the pool.
  auto lease = sql.find_pool(kDb)->acquire();
  if (!lease.ok()) fail(lease.error());
  sqlite3* db = lease.value()->handle();
  // Starts after opening, migrating and the two parent rows. Preparing the two statements, the
  // inserts and the commit all count.
  const auto start = Clock::now();
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  store::Statement product = prepared(
      db,
      "INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, vat_rate, unit, stock, "
      "is_active, created_at, updated_at, is_dirty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  store::Statement client =
      prepared(db,
               "INSERT INTO clients (id, user_id, workspace_id, name, email, phone, city, "
               "status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // SQLITE_TRANSIENT makes SQLite copy the text at once. That is needed because most arguments are
  // temporary strings that are gone when this helper returns.
  auto text = [](store::Statement& s, int i, const std::string& v) {
    sqlite3_bind_text(s.get(), i, v.c_str(), -1, SQLITE_TRANSIENT);
  };
  // 10,000 + 5,000 products here and 5,000 clients below add up to the 20,000 rows that the sync
  // run moves, in the same mix of tables.
  for (int i = 0; i < kRowsEachWay + kRowsEachWay / 2; ++i) {
    const Json row = remote_product(i + 1'000'000);
    text(product, 1, row["id"]);
    text(product, 2, kWorkspace);
    text(product, 3, row["sku"]);
    text(product, 4, row["designation"]);
    sqlite3_bind_double(product.get(), 5, row["base_price_ht"]);
    sqlite3_bind_double(product.get(), 6, 0.2);
    text(product, 7, "pièce");
    sqlite3_bind_int(product.get(), 8, row["stock"]);
    sqlite3_bind_int(product.get(), 9, 1);
    text(product, 10, "2026-01-01 00:00:00");
    text(product, 11, "2026-01-01 00:00:00");
    sqlite3_bind_int(product.get(), 12, 0);
    sqlite3_step(product.get());
    // A stepped statement must be reset before it can be bound and run again.
    sqlite3_reset(product.get());
  }
  for (int i = 0; i < kRowsEachWay / 2; ++i) {
    const Json row = remote_client(i, account);
    for (int c = 0; c < 10; ++c) {
      // The order must match the column list of the prepared insert, since the position in this
      // array decides the placeholder. SQLite counts placeholders from 1, hence c + 1.
      static const char* kColumns[] = {"id",    "user_id", "workspace_id", "name",       "email",
                                       "phone", "city",    "status",       "created_at", "updated_at"};
      text(client, c + 1, row[kColumns[c]].get<std::string>());
    }
    sqlite3_step(client.get());
    sqlite3_reset(client.get());
  }
  // The commit is inside the measured time, because that is where the transaction becomes part of
  // the database.
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return ms_since(start);
}

}  // namespace

int main() {
  // A std::string gives mkdtemp a writable buffer, into which it puts the final name.
  std::string pattern = (std::filesystem::temp_directory_path() / "zellivant-sync-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path root = pattern;

  // The service on its own thread and main context, as a separate process would be.
  std::promise<std::string> listening;
  GMainContext* server_context = g_main_context_new();
  GMainLoop* server_loop = g_main_loop_new(server_context, FALSE);
  // Written by the server thread before it fulfils the promise and read here only after the future
  // has returned, so the two threads need no lock for it.
  std::string account;
  std::thread server_thread([&] {
    // GLib sources that attach to the thread's default context then land on the server's own loop
    // and not on the main thread, which is busy with blocking calls.
    g_main_context_push_thread_default(server_context);
    auto opened = cloud::CloudStore::open(root / "cloud" / "cloud.db");
    if (!opened.ok()) fail(opened.error());
    auto store = std::move(opened).value();
    account = store->create_account("Bench", "bench@example.ma", false).id;
    store->create_workspace({{"id", kWorkspace}, {"name", "Bench"}}, {{account, "OWNER"}});
    std::vector<Json> clients, products;
    // These rows are put into the store before any desktop connects, and so form the download side
    // of the run.
    for (int i = 0; i < kRowsEachWay / 2; ++i) clients.push_back(remote_client(i, account));
    for (int i = 0; i < kRowsEachWay / 2; ++i) products.push_back(remote_product(i));
    store->put_rows(kWorkspace, "clients", clients);
    store->put_rows(kWorkspace, "products", products);
    const std::string token = store->sign_in_status(std::string(32, 'a'), true).body["accessToken"];
    // The store is declared before the server and so outlives it; both stay on this thread's stack
    // until the loop ends.
    cloud::CloudServer server(*store, {});
    const Result<std::string> url = server.listen("127.0.0.1", 0);
    if (!url.ok()) fail(url.error());
    // Sent only once the server listens, so main cannot connect too early. Address and token
    // travel as one string and are split at the first bar, which the address does not contain.
    listening.set_value(url.value() + "|" + token);
    g_main_loop_run(server_loop);
    g_main_context_pop_thread_default(server_context);
  });
  const std::string endpoint_and_token = listening.get_future().get();
  const std::string base = endpoint_and_token.substr(0, endpoint_and_token.find('|'));
  const std::string token = endpoint_and_token.substr(endpoint_and_token.find('|') + 1);

  // Has its own folder beside the cloud store's, so the rows can reach the service only through
  // the sync run.
  store::SqlBridge sql(root / "desktop");
  sql.register_migrations(kDb, store::builtin_migrations());
  if (!sql.load({{"db", kDb}}).ok()) return 1;
  must(sql,
       "INSERT INTO users (id, name, email, created_at, updated_at) VALUES (?, 'Bench', 'bench@example.ma', "
       "'x', 'x')",
       {account});
  must(sql, "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES (?, 'Bench', 'x', 'x')",
       {kWorkspace});
  Json statements = Json::array();
  for (int i = 0; i < kRowsEachWay; ++i) {
    // The offset gives local products sku values from SKU500000 on, clear of the remote SKU0 to
    // SKU4999. Their ids are replaced below by a prefix of their own.
    const Json row = remote_product(i + 500'000);
    statements.push_back(
        {{"query",
          "INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, vat_rate, unit, "
          "stock, is_active, created_at, updated_at, is_dirty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "datetime('now'), datetime('now'), 1)"},
         {"values",
          {std::string("prod-local-") + std::to_string(i), kWorkspace, row["sku"], row["designation"],
           row["base_price_ht"], 0.2, "pièce", row["stock"], 1}}});
  }
  // One transaction for all local rows, finished before the clock starts. Each row is written with
  // is_dirty = 1, which marks it for sending.
  if (!sql.transaction({{"db", kDb}, {"statements", statements}}).ok()) return 1;

  auto acquired = sql.find_pool(kDb)->acquire();
  if (!acquired.ok()) fail(acquired.error());
  // Held by pointer so that the connection can be given back right after the run, while the bridge
  // itself lives on.
  auto lease = std::make_unique<store::ConnectionPool::Lease>(std::move(acquired).value());
  host::SyncRun run;
  run.workspace_id = kWorkspace;
  run.endpoint = base + "/api/sync";
  run.now = store::iso_now;
  // Captures the run object and the token by reference, so both must outlive the sync. Each
  // request may take up to 120 seconds.
  run.post = [&](const std::string& body) {
    return host::http_exchange({"POST", run.endpoint, body, token, 120});
  };
  const auto start = Clock::now();
  const Outcome outcome = host::run_sync((*lease)->handle(), run);
  // Taken before the outcome is checked, so error handling is not part of the time.
  const double sync_ms = ms_since(start);
  // Returns the connection to the pool before the select below asks the bridge for one.
  lease.reset();
  if (!outcome.ok()) {
    std::fprintf(stderr, "sync-bench: the run failed: %s\n", outcome.error().c_str());
    return 1;
  }
  // The counts are printed and not checked. If all rows arrived, products shows 10,000 local +
  // 5,000 remote = 15,000 and clients 5,000.
  const Json counts = Json::parse(
      sql.select({{"db", kDb},
                  {"query",
                   "SELECT (SELECT COUNT(*) FROM products) AS products, (SELECT COUNT(*) FROM clients) AS "
                   "clients, (SELECT COUNT(*) FROM products WHERE is_dirty = 1) AS dirty"}})
          .json());
  // Runs after the sync and in its own folder, so the two measurements do not compete and share no
  // data.
  const double raw_ms = raw_insert_ms(root / "raw", account);

  std::printf("sync run, %d rows up + %d rows down over HTTP: %8.1f ms  (target: 3000 ms)\n", kRowsEachWay,
              kRowsEachWay, sync_ms);
  std::printf("SQLite C API, the same %d rows in one transaction: %8.1f ms\n", 2 * kRowsEachWay, raw_ms);
  std::printf("ratio sync / raw insert: %.1f\n", sync_ms / raw_ms);
  std::printf("after the run: %s\n", counts.dump().c_str());

  // The loop may be told to quit from another thread. The join has to come before the two unrefs,
  // because the server thread uses the loop and its context until it ends.
  g_main_loop_quit(server_loop);
  server_thread.join();
  g_main_loop_unref(server_loop);
  g_main_context_unref(server_context);
  // Closes the databases before their files are removed.
  sql.close_all();
  std::filesystem::remove_all(root);
  return 0;
}
