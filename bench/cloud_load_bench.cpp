// The cloud service under an office's load and more: 20 desktops on one workspace, each sending 100
// changed rows every second for a minute, over HTTP on this machine against the service's own
// executable. Prints the request times (p50, p99, max), the failed requests, and whether every sent row
// is in the service's store at the end.
//
//   zellivant-cloud-load-bench PATH-TO-zellivant-cloud [SECONDS]

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "host/cloud_client.h"

// Passed on by spawn, so the service inherits the environment of the benchmark.
extern char** environ;

namespace {

using namespace zellivant;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// With the default of 60 seconds this makes 20 * 60 = 1,200 requests and 120,000 rows.
constexpr int kDesktops = 20;
constexpr int kRowsPerSecond = 100;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "cloud-load-bench: %s\n", why.c_str());
  std::exit(1);
}

// The argument array needs writable char pointers, so they point into local copies that are
// complete before the first pointer is taken. The first argument must be a path, as posix_spawn
// does not search PATH.
pid_t spawn(const std::vector<std::string>& args) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    fail("cannot start " + args[0]);
  return pid;
}

struct SignedIn {
  std::string token;
  std::string workspace;
};

// Each desktop number gives its own token of 32 hex digits: desktop 0 ends in 1 and desktop 19 in
// 14, with zeros before them. The buffer has one more byte for the terminator.
SignedIn sign_in(const std::string& base, int desktop) {
  char sign_in_token[33];
  std::snprintf(sign_in_token, sizeof sign_in_token, "%032x", desktop + 1);
  const host::HttpResult answer =
      host::http_exchange({"GET", base + "/desktop-auth/status?token=" + sign_in_token, "", "", 30});
  if (!answer.reached || answer.status != 200) fail("sign-in failed: " + answer.body);
  const Json result = Json::parse(answer.body);
  return {result["accessToken"], result["workspace"]["id"]};
}

// The id depends only on its three numbers, such as client-3-7-42, so main can build the same ids
// again at the end and look for them. No two threads can make the same one.
Json row(const std::string& workspace, int desktop, int second, int index) {
  const std::string id =
      "client-" + std::to_string(desktop) + "-" + std::to_string(second) + "-" + std::to_string(index);
  return {{"id", id},
          {"user_id", "owner"},
          {"workspace_id", workspace},
          {"name", "Client " + id},
          {"email", id + "@example.ma"},
          {"phone", "+212 522 00 00 00"},
          {"address", "12 rue de la Liberté"},
          {"city", "Casablanca"},
          {"ice", "001528763000042"},
          {"created_at", "2026-12-16 09:00:00"},
          {"updated_at", "2026-12-16 09:00:00"},
          {"is_dirty", 1}};
}

// Takes the value at index p * n, capped at the last one. With 1,200 times, p50 is index 600 and
// p99 index 1188, while p = 1.0 would be index 1200 and is capped to 1199, the maximum.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) fail("usage: zellivant-cloud-load-bench PATH-TO-zellivant-cloud [SECONDS]");
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
  const std::string binary = argv[1];
  // An array and not a pointer to a literal, because mkdtemp writes the chosen name into it.
  char folder_pattern[] = "/tmp/zellivant-cloud-load-XXXXXX";
  if (mkdtemp(folder_pattern) == nullptr) fail("no temporary folder");
  const std::filesystem::path folder = folder_pattern;
  const std::string data = (folder / "data").string();

  // The account is added by a separate run of the executable that ends before the service starts
  // on the same data folder.
  const std::string add = "printf 'bench-password\\n' | '" + binary + "' --data '" + data +
                          "' --add-account bench@example.ma --name Bench 2>/dev/null";
  if (std::system(add.c_str()) != 0) fail("cannot add the account");
  const std::filesystem::path port_file = folder / "port";
  const std::string log = (folder / "service.log").string();
  // The shell only redirects the log. Through exec the service takes over its process id, so the
  // signal and the wait at the end reach the service itself. Port 0 lets the system choose a free
  // port, which is read back from the port file.
  const pid_t service = spawn({"/bin/sh", "-c",
                               "exec '" + binary + "' --approve-all --port 0 --data '" + data +
                                   "' --port-file '" + port_file.string() + "' 2>'" + log + "'"});
  // Waits at most 600 * 50 ms = 30 seconds for the port file.
  for (int i = 0; i < 600 && !std::filesystem::exists(port_file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  unsigned port = 0;
  std::ifstream(port_file) >> port;
  if (port == 0) fail("the service did not start");
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  std::vector<SignedIn> desktops;
  // All desktops sign in one after another before the clock starts, so sign-in is not part of the
  // request times.
  for (int d = 0; d < kDesktops; ++d) desktops.push_back(sign_in(base, d));
  const std::string workspace = desktops.front().workspace;

  std::mutex mutex;
  std::vector<double> times;
  std::atomic<int> failures = 0;
  // Lies half a second ahead, so the threads can be created before the first send is due.
  const Clock::time_point start = Clock::now() + std::chrono::milliseconds(500);
  std::vector<std::thread> threads;
  for (int d = 0; d < kDesktops; ++d) {
    // The desktop number is captured by value because the loop goes on changing it. The rest is
    // shared by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, d] {
      Json watermark = nullptr;
      // Wake times are counted from the common start: desktop 3 sends in second 2 at 2,000 + 150
      // ms. A slow answer therefore does not shift the later schedule.
      for (int s = 0; s < seconds; ++s) {
        // Spread over the second as independent machines would be.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(s * 1000 + d * 1000 / kDesktops));
        Json rows = Json::array();
        for (int r = 0; r < kRowsPerSecond; ++r) rows.push_back(row(workspace, d, s, r));
        const std::string body =
            Json{{"workspaceId", workspace}, {"lastSyncedAt", watermark}, {"changes", {{"clients", rows}}}}
                .dump();
        const Clock::time_point sent = Clock::now();
        const host::HttpResult answer =
            host::http_exchange({"POST", base + "/api/sync", body, desktops[d].token, 60});
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        // A failed request is not sent again, and its time is not recorded. The watermark stays as
        // it was, so the next request asks from the same point. Only the first three failures are
        // printed.
        if (!answer.reached || answer.status != 200) {
          if (failures++ < 3) {
            std::fprintf(stderr, "cloud-load-bench: a sync failed: %u %s\n", answer.status,
                         (answer.reached ? answer.body : answer.error).substr(0, 200).c_str());
          }
          continue;
        }
        watermark = Json::parse(answer.body)["timestamp"];
        // Guards the shared list of times and is held only for the push, after the answer has been
        // parsed.
        std::lock_guard lock(mutex);
        times.push_back(ms);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  // A new desktop's first download holds every row the others sent.
  const SignedIn newcomer = sign_in(base, kDesktops);
  const host::HttpResult everything = host::http_exchange(
      {"POST", base + "/api/sync",
       Json{{"workspaceId", workspace}, {"lastSyncedAt", nullptr}, {"changes", Json::object()}}.dump(),
       newcomer.token, 120});
  if (!everything.reached || everything.status != 200) fail("the final download failed: " + everything.body);
  const Json download = Json::parse(everything.body);
  if (!download.contains("serverChanges"))
    fail("the final download has no rows: " + everything.body.substr(0, 200));
  // A set, so an id that is delivered twice counts once.
  std::set<std::string> stored;
  for (const Json& client : download["serverChanges"]["clients"]) stored.insert(client["id"]);
  int lost = 0;
  for (int d = 0; d < kDesktops; ++d) {
    for (int s = 0; s < seconds; ++s) {
      for (int r = 0; r < kRowsPerSecond; ++r)
        lost += stored.count(row(workspace, d, s, r)["id"]) == 0 ? 1 : 0;
    }
  }

  // The service must have ended before its folder is removed, or it could still be writing there.
  kill(service, SIGTERM);
  waitpid(service, nullptr, 0);
  std::error_code ignored;
  // The error code overload keeps a failed cleanup from throwing away the results.
  std::filesystem::remove_all(folder, ignored);

  std::printf("%d desktops x %d changed rows every second for %d s, over HTTP on this machine:\n", kDesktops,
              kRowsPerSecond, seconds);
  std::printf("  requests answered  %zu, failed %d\n", times.size(), failures.load());
  std::printf("  request time       p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", percentile(times, 0.50),
              percentile(times, 0.99), percentile(times, 1.0));
  std::printf("  rows stored        %zu of %d sent, %d lost\n", stored.size(),
              kDesktops * seconds * kRowsPerSecond, lost);
  return failures == 0 && lost == 0 ? 0 : 1;
}
