// The cloud commands as the window registers them, against the local service on a thread of its own:
// synchronisation runs started from several threads at once never overlap, and the page's saves go on
// while they run. Built for ThreadSanitizer too (scripts/run-sanitized-tests).

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cloud_test_support.h"
#include "host/cloud_commands.h"
#include "store_test_support.h"

namespace zellivant::host {
namespace {

using store::testing::BridgeTest;

constexpr const char* kWorkspace = "ws-1";
constexpr const char* kSignInToken = "0123456789abcdef0123456789abcdef";

class SyncRunLockTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    auto opened = cloud::CloudStore::open(temp_.path() / "cloud" / "cloud.db");
    ASSERT_TRUE(opened.ok()) << opened.error();
    std::unique_ptr<cloud::CloudStore> cloud = std::move(opened).value();
    const std::string account = cloud->create_account("Owner", "owner@example.ma", false).id;
    cloud->create_workspace({{"id", kWorkspace}, {"name", "Atlas"}}, {{account, "OWNER"}});
    cloud->approve_sign_in(kSignInToken, account);
    const std::string access = cloud->sign_in_status(kSignInToken, false).body.value("accessToken", "");
    ASSERT_FALSE(access.empty());
    service_ = std::make_unique<cloud::testing::RunningService>(std::move(cloud), cloud::ServerOptions{});
    ASSERT_TRUE(service_->error().empty()) << service_->error();
    ASSERT_TRUE(secrets_.save(access).ok());
    must("INSERT INTO users (id, name, email, created_at, updated_at) VALUES (?, 'Owner', ?, 'x', 'x')",
         {account, "owner@example.ma"});
    must("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES (?, 'Atlas', 'x', 'x')",
         {kWorkspace});
    owner_ = account;
    register_cloud_commands(commands_, {service_->url(), &secrets_, &bridge_,
                                        [this](const std::string&, const nlohmann::json& payload) {
                                          std::lock_guard lock(events_mutex_);
                                          events_.push_back(payload);
                                        }});
  }

  Outcome sync(const std::string& run_id) {
    return commands_.find("cloud_sync")->handler({{"workspaceId", kWorkspace}, {"runId", run_id}});
  }

  // A client as the page saves it: a new dirty row.
  Outcome save_client(const std::string& id) {
    return run(
        "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at, is_dirty) "
        "VALUES (?, ?, ?, ?, ?, datetime('now'), datetime('now'), 1)",
        {id, owner_, kWorkspace, "Client " + id, id + "@example.ma"});
  }

  std::unique_ptr<cloud::testing::RunningService> service_;
  SecretStore secrets_{temp_.path() / "access-token", /*use_secret_service=*/false};
  CommandTable commands_;
  std::string owner_;
  std::mutex events_mutex_;
  std::vector<nlohmann::json> events_;  // progress events, in the order they were raised
};

TEST_F(SyncRunLockTest, RunsFromSeveralThreadsTakeTurnsWhileThePageSaves) {
  constexpr int kThreads = 4, kRunsEach = 3, kSaves = 60;
  std::mutex outcomes_mutex;
  std::vector<std::string> failures;
  auto note_failure = [&](const Outcome& outcome, const std::string& what) {
    if (outcome.ok()) return;
    std::lock_guard lock(outcomes_mutex);
    failures.push_back(what + ": " + outcome.error());
  };

  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; i < kSaves; ++i) note_failure(save_client("c-" + std::to_string(i)), "save");
  });
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRunsEach; ++r) {
        const std::string id = "run-" + std::to_string(t) + "-" + std::to_string(r);
        note_failure(sync(id), id);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<std::string>{});

  // Each run's progress, from its first step to "completed", is never interrupted by another run's.
  std::map<std::string, int> completed;
  std::string current;
  for (const nlohmann::json& event : events_) {
    if (!event.contains("percent")) continue;
    const std::string run = event["runId"];
    const int percent = event["percent"];
    if (current.empty()) {
      EXPECT_EQ(percent, 5) << run << " began mid-way";
      current = run;
    }
    ASSERT_EQ(run, current) << "two runs overlapped";
    if (percent == 100) {
      ++completed[run];
      current.clear();
    }
  }
  EXPECT_EQ(completed.size(), static_cast<size_t>(kThreads * kRunsEach));

  // One more run sends what the last ones missed; then every saved client is the service's too.
  ASSERT_TRUE(sync("last").ok());
  EXPECT_EQ(rows("SELECT count(*) AS n FROM clients WHERE is_dirty = 1")[0]["n"], 0);
  EXPECT_EQ(rows("SELECT count(*) AS n FROM clients WHERE last_synced_at IS NOT NULL")[0]["n"], kSaves);
}

}  // namespace
}  // namespace zellivant::host
