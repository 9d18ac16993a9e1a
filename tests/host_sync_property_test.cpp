// Many runs against the local cloud service's own store, through a link that drops requests, loses
// replies after the service acted on them, delivers requests twice and reorders the rows of replies,
// while clients are created, edited and deleted locally (also while a request is in flight) and another
// device edits products. Once the link behaves, two runs must leave both sides with the same rows and
// every local edit on the service.

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cloud/cloud_store.h"
#include "host/sync_engine.h"
#include "store/connection_pool.h"
#include "store_test_support.h"

namespace zellivant::host {
namespace {

using store::testing::BridgeTest;
using Json = nlohmann::json;

constexpr const char* kWorkspace = "ws-1";

class SyncPropertyTest : public BridgeTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    auto opened = cloud::CloudStore::open(temp_.path() / "cloud" / "cloud.db");
    ASSERT_TRUE(opened.ok()) << opened.error();
    cloud_ = std::move(opened).value();
    account_ = cloud_->create_account("Owner", "owner@example.ma", false).id;
    cloud_->create_workspace({{"id", kWorkspace}, {"name", "Atlas"}}, {{account_, "OWNER"}});
    must(
        "INSERT INTO users (id, name, email, created_at, updated_at) VALUES (?, 'Owner', 'owner@example.ma', "
        "'x', "
        "'x')",
        {account_});
    must("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES (?, 'Atlas', 'x', 'x')",
         {kWorkspace});
  }

  enum class Fault { kNone, kDropRequest, kDropReply, kDuplicate, kReorder };

  Outcome run(Fault fault, const std::function<void()>& during) {
    auto lease = bridge_.find_pool(store::testing::kDb)->acquire();
    if (!lease.ok()) return Outcome::failure(lease.failure());
    SyncRun sync;
    sync.workspace_id = kWorkspace;
    sync.endpoint = "http://cloud.test/api/sync";
    sync.now = iso_now;
    sync.post = [&](const std::string& body) -> HttpResult {
      if (during) during();
      if (fault == Fault::kDropRequest) return {false, "Connection reset", 0, ""};
      cloud::Answer answer = cloud_->sync_text(account_, body);
      if (fault == Fault::kDuplicate) answer = cloud_->sync_text(account_, body);
      if (fault == Fault::kDropReply) return {false, "Connection reset", 0, ""};
      if (fault == Fault::kReorder) {
        Json reply = Json::parse(answer.body);
        for (auto& [kind, rows] : reply["serverChanges"].items())
          std::shuffle(rows.begin(), rows.end(), random_);
        answer.body = reply.dump();
      }
      return {true, "", answer.status, answer.body};
    };
    return run_sync(lease.value()->handle(), sync);
  }

  // A local create, edit or delete of one of a few clients, as the clients screen writes it.
  void edit_locally() {
    const std::string id = "client-" + std::to_string(pick(1, 8));
    const auto existing = rows("SELECT deleted_at FROM clients WHERE id = ?", {id});
    const std::string phone = "06" + std::to_string(++edits_);
    if (existing.empty()) {
      if (gone_.contains(id)) return;  // ids are never reused once deleted
      must(
          "INSERT INTO clients (id, user_id, workspace_id, name, email, phone, created_at, updated_at, "
          "is_dirty) "
          "VALUES (?, ?, ?, ?, ?, ?, datetime('now'), datetime('now'), 1)",
          {id, account_, kWorkspace, "Client " + id, id + "@example.ma", phone});
      expected_[id] = phone;
    } else if (!existing[0]["deleted_at"].is_null()) {
      return;
    } else if (pick(0, 5) == 0) {
      must("UPDATE clients SET deleted_at = datetime('now'), is_dirty = 1 WHERE id = ?", {id});
      expected_.erase(id);
      gone_.insert(id);
    } else {
      must("UPDATE clients SET phone = ?, updated_at = datetime('now'), is_dirty = 1 WHERE id = ?",
           {phone, id});
      expected_[id] = phone;
    }
  }

  void edit_on_another_device() {
    const std::string id = "prod-" + std::to_string(pick(1, 5));
    const double price = pick(1, 1000);
    cloud_->put_rows(kWorkspace, "products",
                     {{{"id", id},
                       {"workspace_id", kWorkspace},
                       {"sku", id},
                       {"designation", "Product " + id},
                       {"base_price_ht", price},
                       {"created_at", "t"},
                       {"updated_at", "t"}}});
    products_[id] = price;
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::unique_ptr<cloud::CloudStore> cloud_;
  std::string account_;
  std::mt19937 random_;
  int edits_ = 0;
  std::map<std::string, std::string> expected_;  // live client id → last phone written locally
  std::set<std::string> gone_;
  std::map<std::string, double> products_;
};

TEST_P(SyncPropertyTest, AfterTheFaultsStopTwoRunsConvergeWithoutLosingAnEdit) {
  random_.seed(GetParam());
  for (int step = 0; step < 40; ++step) {
    for (int i = pick(0, 3); i > 0; --i) edit_locally();
    if (pick(0, 2) == 0) edit_on_another_device();
    const auto fault = static_cast<Fault>(pick(0, 4));
    // A run under a fault may fail; what matters is what the runs after it leave.
    (void)run(fault, [&] {
      if (pick(0, 1) == 0) edit_locally();
    });
  }
  ASSERT_TRUE(run(Fault::kNone, nullptr).ok());
  ASSERT_TRUE(run(Fault::kNone, nullptr).ok());

  std::map<std::string, std::string> local, service;
  for (const auto& row :
       rows("SELECT id, phone FROM clients WHERE deleted_at IS NULL AND id LIKE 'client-%'")) {
    local[row["id"]] = row["phone"];
  }
  for (const auto& row : cloud_->live_rows(kWorkspace, "clients")) service[row["id"]] = row["phone"];
  EXPECT_EQ(local, expected_);
  EXPECT_EQ(service, expected_);
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM clients WHERE is_dirty = 1 OR deleted_at IS NOT NULL")[0]["n"],
            0);

  std::map<std::string, double> local_products;
  for (const auto& row : rows("SELECT id, base_price_ht FROM products"))
    local_products[row["id"]] = row["base_price_ht"];
  EXPECT_EQ(local_products, products_);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SyncPropertyTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace zellivant::host
