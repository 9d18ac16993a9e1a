// A synchronisation request as the cloud service receives it from a signed-in account: the raw body
// through CloudStore's public sync_text, against a store holding that account's workspace "ws-fuzz".

#include <cstddef>
#include <cstdint>
#include <string>

#include "cloud/cloud_store.h"
#include "fuzz/scratch.h"

namespace {

using namespace zellivant;

struct Service {
  std::unique_ptr<cloud::CloudStore> store;
  std::string account_id;
  Service() {
    auto opened = cloud::CloudStore::open(fuzzing::scratch_dir() / "cloud.db");
    if (!opened.ok()) std::abort();
    store = std::move(opened).value();
    account_id = store->create_account("Fuzz", "fuzz@example.ma", /*personal_workspace=*/false).id;
    store->create_workspace({{"id", "ws-fuzz"}, {"name", "Fuzz"}}, {{account_id, "OWNER"}});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Service* service = new Service();
  const cloud::Answer answer =
      service->store->sync_text(service->account_id, std::string(reinterpret_cast<const char*>(data), size));
  // Every answer is JSON, whatever came in.
  if (!nlohmann::json::accept(answer.body)) __builtin_trap();
  return 0;
}
