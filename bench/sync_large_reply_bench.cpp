// One synchronisation run of a new desktop against a workspace of 1,000,000 rows on the cloud service (in
// this process, without HTTP): the time it takes and the peak memory of the process, the service included.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/cloud_store.h"
#include "host/sync_engine.h"
#include "store/connection_pool.h"
#include "store/migrations.h"
#include "store/sql_bridge.h"
#include "store/time_stamp.h"

namespace {

using namespace zellivant;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Must stay a multiple of kChunk: the seeding loop writes whole batches, here 50 of 20,000, and
// does not cut the last one short, so another value would seed more rows than the report prints.
constexpr int kRows = 1'000'000;
constexpr int kChunk = 20'000;
constexpr const char* kDb = "sqlite:local_erp.db";
constexpr const char* kWorkspace = "ws-bench";

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "sync-large-reply-bench: %s\n", why.c_str());
  std::exit(1);
}

// Linux gives ru_maxrss in kilobytes, hence the division. It is a high-water mark that never
// falls, so a later reading also includes the peak reached while seeding.
double peak_mb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main() {
  // The process id keeps runs started side by side out of each other's databases.
  const auto root =
      std::filesystem::temp_directory_path() / ("zellivant-large-reply-" + std::to_string(getpid()));
  auto opened = cloud::CloudStore::open(root / "cloud" / "cloud.db");
  if (!opened.ok()) fail(opened.error());
  auto cloud = std::move(opened).value();
  const std::string account = cloud->create_account("Bench", "bench@example.ma", false).id;
  cloud->create_workspace({{"id", kWorkspace}, {"name", "Bench"}}, {{account, "OWNER"}});
  // Each batch is built, stored in its own transaction and freed before the next, so seeding holds
  // the JSON of 20,000 rows at most.
  for (int start = 0; start < kRows; start += kChunk) {
    std::vector<Json> rows;
    rows.reserve(kChunk);
    for (int i = start; i < start + kChunk; ++i) {
      rows.push_back({{"id", "prod-" + std::to_string(i)},
                      {"workspace_id", kWorkspace},
                      {"sku", "SKU-" + std::to_string(i)},
                      {"designation", "Article " + std::to_string(i)},
                      {"base_price_ht", 10.5 + i % 100},
                      {"vat_rate", 0.2},
                      {"unit", "pièce"},
                      {"stock", i % 500},
                      {"is_active", 1},
                      {"created_at", "2026-01-01 00:00:00"},
                      {"updated_at", "2026-01-01 00:00:00"}});
    }
    cloud->put_rows(kWorkspace, "products", rows);
  }
  const double seeded_mb = peak_mb();

  store::SqlBridge sql(root / "desktop");
  sql.register_migrations(kDb, store::builtin_migrations());
  if (!sql.load({{"db", kDb}}).ok()) fail("cannot open the desktop's database");
  // The desktop starts with the same account and workspace ids as the service. The test for
  // "users" picks the account id for the first statement and the workspace id for the second.
  for (const char* statement :
       {"INSERT INTO users (id, name, email, created_at, updated_at) VALUES (?, 'B', 'b@x', 'x', 'x')",
        "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES (?, 'Bench', 'x', 'x')"}) {
    const std::string value =
        std::string(statement).find("users") != std::string::npos ? account : kWorkspace;
    if (!sql.execute({{"db", kDb}, {"query", statement}, {"values", {value}}}).ok()) fail(statement);
  }
  auto lease = sql.find_pool(kDb)->acquire();
  if (!lease.ok()) fail(lease.error());
  host::SyncRun run;
  run.workspace_id = kWorkspace;
  run.endpoint = "in-process";
  run.now = store::iso_now;
  int pages = 0;
  // Stands in for the HTTP call and counts one answer per call. It captures by reference, so
  // account, cloud and pages must live until run_sync returns.
  run.post = [&](const std::string& body) {
    ++pages;
    const cloud::Answer answer = cloud->sync_text(account, body);
    return host::HttpResult{true, "", answer.status, answer.body};
  };
  // Started after the migrations and the two inserts, so the time covers only run_sync, with the
  // service's work inside it.
  const auto start = Clock::now();
  const Outcome outcome = host::run_sync(lease.value()->handle(), run);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!outcome.ok()) fail(outcome.error());
  std::printf("first run of a new desktop, %d rows received in %d answers: %8.1f s\n", kRows, pages, seconds);
  std::printf("peak memory of the process: %.0f MB (after seeding the service: %.0f MB; target 400 MB)\n",
              peak_mb(), seeded_mb);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
