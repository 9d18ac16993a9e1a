// A page message as the bridge receives it: JSON text → the window's permission check → the command
// table, whose SQL commands run on worker threads against a scratch database. Only the SQL bridge is
// registered, so a permitted printer or opener command is refused as unknown and nothing leaves the
// scratch folder.

#include <cstddef>
#include <cstdint>
#include <future>

#include "fuzz/scratch.h"
#include "host/dispatcher.h"
#include "host/identity.h"
#include "host/sql_commands.h"

namespace {

using namespace zellivant;

struct Host {
  store::SqlBridge& sql = fuzzing::migrated_bridge("bridge");
  host::CommandTable table;
  host::WorkerPool workers{2};
  host::WorkerPool serial{1};
  host::Dispatcher dispatcher{table, workers, serial, [](std::function<void()> task) { task(); }};
  Host() { host::register_sql_commands(table, sql); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host* host = new Host();
  const auto message = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return 0;
  std::promise<void> replied;
  int replies = 0;
  host->dispatcher.dispatch(host::identity::kMainWindowLabel, message, [&](Outcome outcome) {
    // Every message gets exactly one reply, and a failure always says why.
    if (++replies != 1 || (!outcome.ok() && outcome.error().empty())) __builtin_trap();
    replied.set_value();
  });
  replied.get_future().wait();
  return 0;
}
