// What the command bridge costs: the real window and page, timed from the page with performance.now(),
// against a bare `echo` handler (registered here only, never in the product) that answers with the bridge's
// reply text. Each bridge call is paired with a baseline that carries the same bytes across the same
// boundary, and the SQLite work of the baseline is timed in this process without the bridge.
//
// Runs on the XDG directories of the environment; scripts/run-bench points them at a throw-away directory.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <sqlite3.h>

#include "host/app_window.h"
#include "host/identity.h"
#include "store/sql_bridge.h"

namespace {

using namespace zellivant;

// Fills bench_rows and is also sent to the page, which throws if its first select brings back
// another number of rows.
constexpr int kRows = 1000;
// Used by the page and by time_select_in_process, so both medians rest on 100 samples. The page
// times these selects one by one, because a reply of 1,000 rows is long enough for its clock.
constexpr int kSelectRuns = 100;
constexpr int kSmallRuns = 1000;
// In the page one run is a whole batch of inserts and gives one averaged sample. In
// time_raw_insert one run is a single insert.
constexpr int kInsertRuns = 500;
// The page's clock ticks in whole milliseconds here, so small round trips are timed in batches.
constexpr int kBatch = 20;

// Both the page and time_select_in_process send this exact text, so their times can be compared.
// The id column is the table's integer primary key, so the ordering follows storage order and adds
// no sort.
constexpr const char* kRowsQuery =
    "SELECT id, name, email, amount, quantity, created_at, note FROM bench_rows ORDER BY id";
// Shared by the page and the raw SQLite baseline. The id is left out, so SQLite assigns it and the
// same values can be inserted again and again without a key conflict.
constexpr const char* kInsertQuery = "INSERT INTO bench_inserts (name, amount, created_at) VALUES (?, ?, ?)";

// Runs in the page. Bridge calls and their baselines alternate, so drift of the machine hits both alike.
// Small round trips are timed in batches because the page's clock is coarse.
constexpr const char* kPageScript = R"js(
const db = 'sqlite:local_erp.db';
const bridge = window.webkit.messageHandlers.bridge;
const echo = window.webkit.messageHandlers.echo;
const config = JSON.parse(configText);

let resolution = Infinity;
for (let i = 0, last = performance.now(); i < 200000; i++) {
  const now = performance.now();
  if (now > last) { resolution = Math.min(resolution, now - last); last = now; }
}

async function pair(runs, batch, first, second) {
  const a = [], b = [];
  for (let i = 0; i < Math.max(20, runs / 10); i++) { await first(); await second(); }
  for (let i = 0; i < runs; i++) {
    let start = performance.now();
    for (let k = 0; k < batch; k++) await first();
    a.push((performance.now() - start) / batch);
    start = performance.now();
    for (let k = 0; k < batch; k++) await second();
    b.push((performance.now() - start) / batch);
  }
  return [a, b];
}

// The bridge answers with JSON text that the page parses; the echo is primed with the bridge's reply
// text for the same message and answers with it, so both carry the same bytes each way.
const call = async (message) => JSON.parse(await bridge.postMessage(message));
const primeEcho = async (message) => echo.postMessage({ prime: await bridge.postMessage(message) });
const callEcho = async (message) => JSON.parse(await echo.postMessage(message));

await call({ cmd: 'plugin:sql|load', args: { db } });

const selectOne = { cmd: 'plugin:sql|select', args: { db, query: 'select 1', values: [] } };
await primeEcho(selectOne);
const [selectOneBridge, selectOneEcho] = await pair(config.smallRuns, config.batch,
    () => call(selectOne), () => callEcho(selectOne));

const selectRows = { cmd: 'plugin:sql|select', args: { db, query: config.rowsQuery, values: [] } };
const rows = await call(selectRows);
if (rows.rows.length !== config.rows) throw new Error(`expected ${config.rows} rows, got ${rows.rows.length}`);
await primeEcho(selectRows);
const [selectRowsBridge, rowsEcho] = await pair(config.selectRuns, 1,
    () => call(selectRows), () => callEcho(selectRows));

const insert = { cmd: 'plugin:sql|execute',
                 args: { db, query: config.insertQuery, values: ['Client 42', 12.5, '2025-01-01T09:30:00Z'] } };
await primeEcho(insert);
const [insertBridge, insertEcho] = await pair(config.insertRuns, config.batch,
    () => call(insert), () => callEcho(insert));

return JSON.stringify({
  resolution, selectOneBridge, selectOneEcho, selectRowsBridge, rowsEcho, insertBridge, insertEcho,
  selectOneBytes: JSON.stringify(selectOne).length, rowsBytes: JSON.stringify(rows).length,
  insertBytes: JSON.stringify(insert).length,
});
)js";

// Ends the process at once through std::exit, so locals of the callers are not destroyed. It is
// meant for errors after which no figure would mean anything.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "bridge_bench: %s\n", message.c_str());
  std::exit(1);
}

// Turns a failed outcome into the end of the run, so a timing loop cannot go on collecting samples
// from calls that did no work.
void require(const Outcome& outcome, const char* what) {
  if (!outcome.ok()) fail(std::string(what) + ": " + outcome.error());
}

// Both figures are in milliseconds per operation.
struct Summary {
  double median = 0;
  double p99 = 0;
};

// Takes its own copy, so sorting leaves the caller's samples in the order they were measured. An
// empty list has to stop here, since size() - 1 would wrap around and index far outside the
// vector.
Summary summarize(std::vector<double> samples) {
  if (samples.empty()) fail("no samples");
  std::sort(samples.begin(), samples.end());
  // Picks an existing sample by cutting the position down to a whole index, without interpolation.
  // With 100 samples the median is at 0.5 * 99 = 49.5, so index 49, and p99 is at 98.01, so index
  // 98.
  auto at = [&](double q) {
    return samples[static_cast<size_t>(q * static_cast<double>(samples.size() - 1))];
  };
  return {at(0.5), at(0.99)};
}

// Adds medians and p99s separately, because the two parts were measured in different loops and
// have no pairs to add. The p99 of the result is therefore a sum of two tail figures, not a
// percentile of summed times.
Summary sum(Summary a, Summary b) { return {a.median + b.median, a.p99 + b.p99}; }

// Uses the steady clock, so a change of the system time during a run cannot distort a sample.
double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A table of typical customer-like rows for the large select, and one for the inserts.
void prepare_database(store::SqlBridge& sql) {
  const nlohmann::json db = host::identity::kDatabaseUrl;
  require(sql.load({{"db", db}}), "load");
  nlohmann::json statements = nlohmann::json::array();
  // The drops let the benchmark run again on the same directory: without them CREATE TABLE would
  // fail on the second run, and old rows would break the row count that the page checks.
  statements.push_back({{"query", "DROP TABLE IF EXISTS bench_rows"}, {"values", nlohmann::json::array()}});
  statements.push_back(
      {{"query", "DROP TABLE IF EXISTS bench_inserts"}, {"values", nlohmann::json::array()}});
  statements.push_back(
      {{"query",
        "CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT, "
        "amount REAL NOT NULL, quantity INTEGER NOT NULL, created_at TEXT NOT NULL, note TEXT)"},
       {"values", nlohmann::json::array()}});
  statements.push_back(
      {{"query",
        "CREATE TABLE bench_inserts (id INTEGER PRIMARY KEY, name TEXT, amount REAL, created_at TEXT)"},
       {"values", nlohmann::json::array()}});
  // The id is not in the insert, so the freshly created table numbers the rows from 1 to 1,000.
  // All of these inserts join the same array as the drops and creates and go out as one
  // transaction.
  for (int i = 1; i <= kRows; ++i) {
    const std::string n = std::to_string(i);
    // Every third row has a null note, 333 of the 1,000, so the select carries nulls as well as
    // text.
    nlohmann::json note =
        i % 3 == 0 ? nlohmann::json(nullptr) : nlohmann::json("Delivered to the back door " + n);
    // The minutes are 10 + i % 50, which stays between 10 and 59 and so needs no zero padding: i =
    // 49 gives 59 and i = 50 gives 10 again.
    statements.push_back({{"query",
                           "INSERT INTO bench_rows (name, email, amount, quantity, created_at, note) "
                           "VALUES (?, ?, ?, ?, ?, ?)"},
                          {"values",
                           {"Client number " + n, "client" + n + "@example.com", i * 1.25, i % 17,
                            "2025-03-14T10:" + std::to_string(10 + i % 50) + ":00Z", note}}});
  }
  require(sql.transaction({{"db", db}, {"statements", statements}}), "fill");
}

std::vector<double> time_select_in_process(store::SqlBridge& sql) {
  // Built once outside the timed loop, with the same query and empty values as the page's message,
  // so the samples hold the call and not the making of its arguments.
  const nlohmann::json args = {
      {"db", host::identity::kDatabaseUrl}, {"query", kRowsQuery}, {"values", nlohmann::json::array()}};
  std::vector<double> samples;
  // Ten untimed selects come first, so the cost of cold caches stays out of the samples.
  for (int i = 0; i < kSelectRuns / 10; ++i) require(sql.select(args), "warm-up select");
  for (int i = 0; i < kSelectRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // The result is a temporary that dies at the end of this statement, so releasing it is part of
    // the measured time.
    require(sql.select(args), "select");
    samples.push_back(elapsed_ms(start));
  }
  return samples;
}

// The same statement on a plain connection set up like the bridge's (WAL, synchronous=NORMAL).
std::vector<double> time_raw_insert(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  // Opens without the create flag, so a wrong path ends the run here instead of leaving a new,
  // empty database behind.
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    fail("cannot open " + database.string());
  }
  // The application still has this database open, so a lock it holds is waited for up to five
  // seconds instead of failing the insert at once.
  sqlite3_busy_timeout(db, 5000);
  // The synchronous setting belongs to one connection and has to be made here again; WAL mode is
  // stored in the database file.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  // Covers the full life of a statement: prepare, bind, step and finalize. No transaction is open
  // around it, so each step commits on its own, and that commit is part of the sample.
  auto insert_once = [&] {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, kInsertQuery, -1, &stmt, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
    // SQLITE_STATIC tells SQLite not to copy the text, which holds because string literals outlive
    // the statement.
    sqlite3_bind_text(stmt, 1, "Client 42", -1, SQLITE_STATIC);
    sqlite3_bind_double(stmt, 2, 12.5);
    sqlite3_bind_text(stmt, 3, "2025-01-01T09:30:00Z", -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) != SQLITE_DONE) fail(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
  };
  std::vector<double> samples;
  for (int i = 0; i < kInsertRuns / 10; ++i) insert_once();
  for (int i = 0; i < kInsertRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    insert_once();
    samples.push_back(elapsed_ms(start));
  }
  // Works as a full close because insert_once has finalized each statement; sqlite3_close refuses
  // a connection that still has some.
  sqlite3_close(db);
  return samples;
}

// A bare reply handler: `{prime: text}` stores the text; any other message is answered with it, as a
// string, exactly as the bridge answers.
gboolean on_echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  // Kept between messages, so one priming serves a whole series of echo calls. The first value is
  // valid JSON, so the page could parse an answer even before any priming.
  static std::string primed = "null";
  // A message without this property yields an undefined value, not a null pointer, so the string
  // test below sends bridge-shaped messages straight to the answer. The returned reference is
  // owned here and must be released.
  JSCValue* prime = jsc_value_object_get_property(message, "prime");
  if (jsc_value_is_string(prime)) {
    char* text = jsc_value_to_string(prime);
    primed = text;
    g_free(text);
  }
  g_object_unref(prime);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), primed.c_str());
  // A priming message gets an answer too, because the page awaits it. Returning TRUE afterwards
  // marks the message as handled.
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

// Handed as a plain pointer through on_load_changed to on_script_done. It lives on main's stack,
// so it must stay there until the application's run has returned.
struct Bench {
  WebKitWebView* view;
  store::SqlBridge* sql;
  std::filesystem::path database;
  // Starts as failure and becomes 0 only after the report is printed, so closing the window early
  // or a failing page script gives exit code 1.
  int status = 1;
};

// Throws if the name is absent, so the names used in report must match the keys of the object that
// the page script returns.
std::vector<double> samples_of(const nlohmann::json& results, const char* name) {
  return results.at(name).get<std::vector<double>>();
}

void print_row(const char* label, Summary s) { std::printf("  %-52s %9.3f %9.3f\n", label, s.median, s.p99); }

void print_ratio(const char* label, Summary bridge, Summary baseline, double target) {
  const double ratio = bridge.median / baseline.median;
  std::printf("  %-52s %8.2fx  (target <= %.2fx: %s)\n", label, ratio, target,
              ratio <= target ? "met" : "NOT met");
}

void report(Bench& bench, const nlohmann::json& results) {
  const auto select_one_bridge = summarize(samples_of(results, "selectOneBridge"));
  const auto select_one_echo = summarize(samples_of(results, "selectOneEcho"));
  const auto rows_bridge = summarize(samples_of(results, "selectRowsBridge"));
  const auto rows_echo = summarize(samples_of(results, "rowsEcho"));
  const auto insert_bridge = summarize(samples_of(results, "insertBridge"));
  const auto insert_echo = summarize(samples_of(results, "insertEcho"));
  // The two in-process timings run only now, when the page has finished, so they do not compete
  // with its round trips. The raw inserts append to the same table that the page has already
  // filled.
  const auto rows_in_process = summarize(time_select_in_process(*bench.sql));
  const auto raw_insert = summarize(time_raw_insert(bench.database));

  std::printf("Bridge benchmark (round trips timed in the page; ms)\n");
  std::printf("  page clock resolution %.4f ms; select 1 and insert averaged over batches of %d\n",
              results.at("resolution").get<double>(), kBatch);
  std::printf("  %-52s %9s %9s\n", "", "median", "p99");
  print_row("(a) bridge select 1", select_one_bridge);
  print_row("(b) echo of the same message", select_one_echo);
  print_row("(c) bridge select of 1,000 rows", rows_bridge);
  print_row("    SqlBridge::select of the rows, in process", rows_in_process);
  print_row("    echo carrying the same reply", rows_echo);
  print_row("(d) in process + echo", sum(rows_in_process, rows_echo));
  print_row("(e) bridge single-row insert", insert_bridge);
  print_row("    raw insert through the SQLite C API", raw_insert);
  print_row("    echo of the same message", insert_echo);
  print_row("(f) raw insert + echo", sum(raw_insert, insert_echo));
  // The page counts string lengths, which equal bytes here because the messages and rows are plain
  // ASCII.
  std::printf("  message bytes: select 1 %d, rows reply %d, insert %d\n",
              results.at("selectOneBytes").get<int>(), results.at("rowsBytes").get<int>(),
              results.at("insertBytes").get<int>());
  std::printf("Ratios of medians\n");
  print_ratio("(a)/(b) bridge call vs bare echo", select_one_bridge, select_one_echo, 1.25);
  print_ratio("(c)/(d) 1,000-row select vs in-process + echo", rows_bridge, sum(rows_in_process, rows_echo),
              1.3);
  print_ratio("(e)/(f) insert vs raw insert + echo", insert_bridge, sum(raw_insert, insert_echo), 1.5);
}

void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto& bench = *static_cast<Bench*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  // A null value means that the script threw or could not run; the page's own row count check also
  // ends up here.
  if (value == nullptr) {
    std::fprintf(stderr, "bridge_bench: page script failed: %s\n", error != nullptr ? error->message : "?");
    g_clear_error(&error);
  } else {
    char* text = jsc_value_to_string(value);
    // Parsing without exceptions keeps a bad text from throwing through the C callback; it comes
    // back as a discarded value instead.
    auto results = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    g_free(text);
    g_object_unref(value);
    if (results.is_discarded()) {
      std::fprintf(stderr, "bridge_bench: unreadable results\n");
    } else {
      report(bench, results);
      bench.status = 0;
    }
  }
  // Reached on success and on failure alike, since otherwise the main loop would keep running
  // after a broken script.
  gtk_main_quit();
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Disconnects before the script starts, so a later page load cannot begin a second benchmark.
  // The match needs the same function and the same data pointer that main connected.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  const nlohmann::json config = {{"smallRuns", 2000},          {"batch", 10},   {"selectRuns", kSelectRuns},
                                 {"insertRuns", kInsertRuns},  {"rows", kRows}, {"rowsQuery", kRowsQuery},
                                 {"insertQuery", kInsertQuery}};
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  // The variant copies the string, so the temporary from dump() may go away after this call. The
  // key becomes the variable configText inside the script.
  g_variant_dict_insert(&arguments, "configText", "s", config.dump().c_str());
  // WebKit runs the text as the body of an async function, which is why the script can use await
  // and return at its top level. The string it returns arrives in on_script_done.
  webkit_web_view_call_async_javascript_function(view, kPageScript, -1, g_variant_dict_end(&arguments),
                                                 nullptr, "bridge-bench.js", nullptr, on_script_done, data);
}

}  // namespace

int main() {
  g_set_prgname(host::identity::kProductName);
  if (!gtk_init_check(nullptr, nullptr)) fail("cannot open the display");

  auto created = host::Application::create({});
  if (!created.ok()) fail(created.error());
  std::unique_ptr<host::Application> app = std::move(created).value();
  // The tables must be filled before the main loop runs and the page begins to select from them.
  prepare_database(app->core().sql());

  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(app->view());
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), nullptr);

  // The path must name the very file that the bridge opened, because time_raw_insert opens it a
  // second time on its own connection.
  Bench bench{app->view(), &app->core().sql(), host::CoreApplication::default_config_dir() / "local_erp.db"};
  g_signal_connect(app->view(), "load-changed", G_CALLBACK(on_load_changed), &bench);
  app->run();
  return bench.status;
}
