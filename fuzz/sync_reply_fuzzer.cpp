// The cloud service's answer to a synchronisation request, as the desktop receives it: the body of a 200
// answer goes through the public run_sync, so its parsing, checking and merge into a database that holds
// local, dirty rows all meet it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/scratch.h"
#include "host/sync_engine.h"
#include "store/connection_pool.h"

namespace {

using namespace zellivant;

store::SqlBridge& local_database() {
  store::SqlBridge& bridge = fuzzing::migrated_bridge("sync");
  fuzzing::must(
      bridge,
      "INSERT INTO users (id, name, email, created_at, updated_at) VALUES ('u1', 'Owner', 'o@x.ma', "
      "'x', 'x')");
  fuzzing::must(
      bridge, "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-1', 'Atlas', 'x', 'x')");
  fuzzing::must(bridge,
                "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at, "
                "is_dirty) VALUES ('c1', 'u1', 'ws-1', 'Épicerie', 'e@x.ma', 'x', 'x', 1)");
  return bridge;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static store::SqlBridge& bridge = local_database();
  auto lease = bridge.find_pool(fuzzing::kDatabaseUrl)->acquire();
  if (!lease.ok()) __builtin_trap();
  const std::string body(reinterpret_cast<const char*>(data), size);
  host::SyncRun run;
  run.workspace_id = "ws-1";
  run.endpoint = "http://cloud.test/api/sync";
  run.post = [&](const std::string&) { return host::HttpResult{true, "", 200, body}; };
  run.progress = [](const host::SyncStep&) {};
  run.note = [](const host::SyncNote&) {};
  run.now = [] { return std::string("2026-05-01T09:59:59.123Z"); };
  const Outcome outcome = host::run_sync(lease.value()->handle(), run);
  if (!outcome.ok() && outcome.error().empty()) __builtin_trap();
  return 0;
}
