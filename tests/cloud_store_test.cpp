// The local cloud service's store: membership and what "changed since" answers.

#include "cloud/cloud_store.h"

#include <set>

#include <gtest/gtest.h>

#include "cloud/demo_data.h"
#include "cloud/server.h"
#include "store_test_support.h"

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;

class CloudStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = CloudStore::open(temp_.path() / "cloud.db");
    ASSERT_TRUE(opened.ok()) << opened.error();
    store_ = std::move(opened).value();
    owner_ = store_->create_account("Owner", "owner@example.ma", false).id;
    store_->create_workspace({{"id", "ws-1"}, {"name", "Atlas"}}, {{owner_, "OWNER"}});
  }

  Json sync(const Json& request, unsigned expected_status = 200) {
    const Answer answer = store_->sync(owner_, request);
    EXPECT_EQ(answer.status, expected_status) << answer.body;
    return Json::parse(answer.body);
  }

  static Json client(const std::string& id, const Json& deleted_at = nullptr) {
    return {{"id", id}, {"name", id}, {"is_dirty", 1}, {"deleted_at", deleted_at}};
  }

  store::testing::TempDir temp_;
  std::unique_ptr<CloudStore> store_;
  std::string owner_;
};

TEST_F(CloudStoreTest, AnswersRowsChangedSinceTheWatermarkButNeverDeletedOnesNorTheCallersOwn) {
  const Json first = sync({{"workspaceId", "ws-1"},
                           {"lastSyncedAt", nullptr},
                           {"changes", {{"clients", {client("c1"), client("c2")}}}}});
  EXPECT_EQ(first["serverChanges"]["clients"], Json::array()) << "the caller's own rows are not echoed";
  EXPECT_EQ(first["serverChanges"]["workspaces"][0]["name"], "Atlas");
  EXPECT_EQ(first["serverChanges"]["users"][0]["id"], owner_);

  store_->put_rows("ws-1", "clients", {{{"id", "c3"}, {"name", "from another device"}}});
  const Json second = sync({{"workspaceId", "ws-1"},
                            {"lastSyncedAt", first["timestamp"]},
                            {"changes", {{"clients", {client("c2", "2026-01-01 00:00:00")}}}}});
  EXPECT_GT(second["timestamp"].get<std::string>(), first["timestamp"].get<std::string>());
  EXPECT_EQ(second["serverChanges"]["clients"],
            Json::array({{{"id", "c3"}, {"name", "from another device"}}}));
  EXPECT_EQ(second["serverChanges"]["workspaces"], Json::array());

  const Json everything =
      sync({{"workspaceId", "ws-1"}, {"lastSyncedAt", nullptr}, {"changes", Json::object()}});
  std::vector<std::string> ids;
  for (const Json& row : everything["serverChanges"]["clients"]) ids.push_back(row["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"c1", "c3"}));
  EXPECT_FALSE(everything["serverChanges"]["clients"][0].contains("is_dirty"));
}

TEST_F(CloudStoreTest, RefusesOtherWorkspacesAndMalformedRequests) {
  sync({{"workspaceId", "ws-other"}, {"changes", Json::object()}}, 403);
  sync({{"workspaceId", "ws-1"}, {"changes", {{"clients", "nope"}}}}, 400);
  sync({{"workspaceId", "ws-1"}, {"changes", {{"clients", {{{"name", "no id"}}}}}}}, 400);
  EXPECT_EQ(store_->sync_text(owner_, "{").status, 400u);
}

TEST(CloudDemoTest, SeedsAWholesalerOnce) {
  store::testing::TempDir temp;
  auto opened = CloudStore::open(temp.path() / "cloud.db");
  ASSERT_TRUE(opened.ok()) << opened.error();
  auto store = std::move(opened).value();
  seed_demo(*store, 1'780'000'000'000);
  seed_demo(*store, 1'780'000'000'000);
  ASSERT_EQ(store->accounts().size(), 2u);
  EXPECT_EQ(store->live_rows("ws-atlas-distribution", "products").size(), 60u);
  EXPECT_EQ(store->live_rows("ws-atlas-distribution", "clients").size(), 25u);
  std::set<double> rates;
  for (const Json& product : store->live_rows("ws-atlas-distribution", "products"))
    rates.insert(product["vat_rate"].get<double>());
  EXPECT_EQ(rates, (std::set<double>{0.0, 0.07, 0.10, 0.14, 0.20}));
  std::set<std::string> types;
  for (const Json& document : store->live_rows("ws-atlas-distribution", "invoices"))
    types.insert(document["document_type"].get<std::string>());
  EXPECT_EQ(types, (std::set<std::string>{"AVOIR", "BON_LIVRAISON", "DEVIS", "FACTURE", "PROFORMA"}));
  const Json status = store->sign_in_status(std::string(32, 'c'), true).body;
  EXPECT_EQ(status["workspace"]["bankAccount"], "011 780 0000123456789012 34");
}

}  // namespace
}  // namespace zellivant::cloud
