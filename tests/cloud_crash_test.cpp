// The service's file after the process is killed outright in the middle of synchronisations: still a
// sound database, holding every synchronisation the service had acknowledged.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "cloud_test_support.h"
#include "store_test_support.h"

// POSIX leaves this declaration to the program; posix_spawn hands it to the child as its
// environment.
extern char** environ;

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;

constexpr int kRowsPerSync = 50;
constexpr int kAcknowledgedBeforeKill = 20;

// Runs the service binary with `args`, its output into `log`; its pid.
pid_t spawn_service(const std::vector<std::string>& args, const std::filesystem::path& log) {
  // posix_spawn wants writable strings and a closing null pointer, so the arguments are copied;
  // argv points into binary and copies, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  std::string binary = ZELLIVANT_CLOUD_BINARY;
  argv.push_back(binary.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t output;
  posix_spawn_file_actions_init(&output);
  posix_spawn_file_actions_addopen(&output, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, binary.c_str(), &output, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&output);
  return pid;
}

TEST(CloudCrashTest, AKilledServiceKeepsASoundFileWithEveryAcknowledgedSync) {
  store::testing::TempDir temp;
  const std::string data = (temp.path() / "data").string();
  // The password arrives on standard input. std::system waits for the command, so the account
  // exists before the service starts.
  const std::string add = std::string("printf 'a-long-password\\n' | ") + ZELLIVANT_CLOUD_BINARY +
                          " --data '" + data + "' --add-account crash@example.ma --name Crash 2>/dev/null";
  ASSERT_EQ(std::system(add.c_str()), 0);

  const std::filesystem::path port_file = temp.path() / "port";
  // Port 0 lets the system pick a free port, which the service reports through the port file.
  const pid_t service = spawn_service({"--approve-all", "--port", "0", "--data", data, "--port-file",
                                       port_file.string(), "--listen", "127.0.0.1"},
                                      temp.path() / "service.log");
  for (int i = 0; i < 300 && !std::filesystem::exists(port_file); ++i) {
    // waitpid answers 0 while the child still runs, so a service that dies at the start fails the
    // test at once instead of after 300 waits of 50 ms, 15 seconds.
    ASSERT_EQ(waitpid(service, nullptr, WNOHANG), 0) << "the service stopped";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  unsigned port = 0;
  std::ifstream(port_file) >> port;
  // An empty or unreadable file leaves 0 here.
  ASSERT_NE(port, 0u);

  // With --approve-all the first status request yields a token without the browser page.
  const testing::HttpAnswer signed_in = testing::raw_exchange(
      port, testing::request_text("GET", "/desktop-auth/status?token=" + std::string(32, '7')));
  ASSERT_EQ(signed_in.status, 200u) << signed_in.body;
  const Json result = Json::parse(signed_in.body);
  const std::string token = result["accessToken"], workspace = result["workspace"]["id"];

  // Syncs one after another until one goes unanswered; the test kills the service once enough went through.
  std::mutex mutex;
  std::condition_variable progressed;
  std::set<std::string> acknowledged;
  int acknowledged_syncs = 0;
  std::thread desktop([&] {
    for (int sync = 0;; ++sync) {
      Json rows = Json::array();
      for (int i = 0; i < kRowsPerSync; ++i) {
        // The sync number keeps ids apart, as in client-3-49, so no sync overwrites rows of an
        // earlier one and each must be found on its own.
        const std::string id = "client-" + std::to_string(sync) + "-" + std::to_string(i);
        rows.push_back({{"id", id},
                        {"user_id", "owner"},
                        {"workspace_id", workspace},
                        {"name", "Client " + std::to_string(i)},
                        {"email", id + "@example.ma"},
                        {"created_at", "2026-12-16 09:00:00"},
                        {"updated_at", "2026-12-16 09:00:00"}});
      }
      const std::string body =
          Json{{"workspaceId", workspace}, {"lastSyncedAt", nullptr}, {"changes", {{"clients", rows}}}}
              .dump();
      // Sent without the mutex, so the main thread can wake and kill the service while a request
      // is under way.
      const testing::HttpAnswer answer = testing::raw_exchange(
          port, testing::request_text("POST", "/api/sync", body, "Authorization: Bearer " + token + "\r\n"));
      // An unanswered sync may or may not have been stored, so its ids are not recorded.
      if (answer.status != 200) return;
      std::lock_guard lock(mutex);
      for (const Json& row : rows) acknowledged.insert(row["id"]);
      ++acknowledged_syncs;
      progressed.notify_all();
    }
  });
  {
    std::unique_lock lock(mutex);
    progressed.wait(lock, [&] { return acknowledged_syncs >= kAcknowledgedBeforeKill; });
  }
  // SIGKILL cannot be caught, so the service gets no chance to finish or close its file.
  ASSERT_EQ(kill(service, SIGKILL), 0);
  desktop.join();
  int status = 0;
  waitpid(service, &status, 0);
  // Shows that a signal ended the service, not an exit of its own.
  ASSERT_TRUE(WIFSIGNALED(status));

  const std::filesystem::path file = std::filesystem::path(data) / "cloud.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  // integrity_check answers a single row "ok" when it finds no damage.
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);

  auto reopened = CloudStore::open(file);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  std::set<std::string> stored;
  for (const Json& row : reopened.value()->live_rows(workspace, "clients")) stored.insert(row["id"]);
  // Only one direction is checked: a sync may be stored although the kill cut off its answer.
  for (const std::string& id : acknowledged) EXPECT_TRUE(stored.count(id)) << id << " was acknowledged";
  // 20 syncs of 50 rows make at least 1000 ids, so the loop above did not pass on an empty set.
  EXPECT_GE(acknowledged.size(), static_cast<size_t>(kAcknowledgedBeforeKill * kRowsPerSync));
}

}  // namespace
}  // namespace zellivant::cloud
