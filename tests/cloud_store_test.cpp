// The local cloud service's store: membership, what "changed since" answers, and how it takes rows from
// several desktops: refused one by one, numbers arbitrated, deletions kept as tombstones, stale edits
// merged column by column.

#include "cloud/cloud_store.h"

#include <set>

#include <gtest/gtest.h>

#include "cloud/demo_data.h"
#include "cloud/server.h"
#include "store/synced_kinds.h"
#include "store_test_support.h"

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;

// Drives the store through its public calls against a new database per test and reads back both
// the JSON answers and the stored rows. Rows built by the helpers go through send and sync to the
// store as the single owner account, so desktops differ only by device id and watermark. The
// timestamp of one answer serves as the watermark or row base of a later request, which makes the
// order of the sends part of each scenario. The demo test at the end uses its own store, filled by
// the seeding code.
class CloudStoreTest : public ::testing::Test {
 protected:
  // The account has to exist before the workspace, because the membership list is written with its
  // id. If the open fails, the ASSERT ends the set-up before store_ is dereferenced.
  void SetUp() override {
    auto opened = CloudStore::open(temp_.path() / "cloud.db");
    ASSERT_TRUE(opened.ok()) << opened.error();
    store_ = std::move(opened).value();
    owner_ = store_->create_account("Owner", "owner@example.ma", false).id;
    store_->create_workspace({{"id", "ws-1"}, {"name", "Atlas"}}, {{owner_, "OWNER"}});
  }

  // A wrong status is reported but does not stop the test. The body is parsed for refusals too, so
  // an answer that is not JSON throws here, even with the expected status.
  Json sync(const Json& request, unsigned expected_status = 200) {
    const Answer answer = store_->sync(owner_, request);
    EXPECT_EQ(answer.status, expected_status) << answer.body;
    return Json::parse(answer.body);
  }

  // A request of desktop `device` with `changes`, based on its watermark `since`.
  Json send(const std::string& device, const Json& since, const Json& changes) {
    return sync(
        {{"workspaceId", "ws-1"}, {"deviceId", device}, {"lastSyncedAt", since}, {"changes", changes}});
  }

  // A client row as a desktop sends it; `based_on` is its last_synced_at.
  static Json client(const std::string& id, const Json& deleted_at = nullptr,
                     const Json& based_on = nullptr) {
    // Both times of the row are the constant "t", so no test can pass because one edit carries a
    // later updated_at than another. Only last_synced_at tells the store which version the edit
    // started from.
    return {{"id", id},           {"user_id", "u1"},          {"workspace_id", "ws-1"},
            {"name", id},         {"email", id + "@x"},       {"phone", nullptr},
            {"address", nullptr}, {"created_at", "t"},        {"updated_at", "t"},
            {"is_dirty", 1},      {"deleted_at", deleted_at}, {"last_synced_at", based_on}};
  }

  static Json invoice(const std::string& id, const std::string& number) {
    return {{"id", id},
            {"user_id", "u1"},
            {"client_id", "c1"},
            {"workspace_id", "ws-1"},
            {"invoice_number", number},
            {"issue_date", "2026-01-01"},
            {"created_at", "t"},
            {"updated_at", "t"},
            {"last_synced_at", nullptr}};
  }

  // Declared before store_ so that it is destroyed after it: the database is closed while its
  // directory still exists.
  store::testing::TempDir temp_;
  std::unique_ptr<CloudStore> store_;
  std::string owner_;
};

TEST_F(CloudStoreTest, AnswersRowsChangedSinceTheWatermarkWithDeletionsButNeverTheCallersOwn) {
  const Json first = send("desk-a", nullptr, {{"clients", {client("c1"), client("c2")}}});
  EXPECT_EQ(first["serverChanges"]["clients"], Json::array()) << "the caller's own rows are not echoed";
  EXPECT_EQ(first["serverChanges"]["workspaces"][0]["name"], "Atlas");
  EXPECT_EQ(first["serverChanges"]["users"][0]["id"], owner_);
  EXPECT_EQ(first["rejected"], Json::array());

  // Written without a device id, so no desktop counts as its sender and desk-a must receive it
  // below.
  store_->put_rows("ws-1", "clients", {{{"id", "c3"}, {"name", "from another device"}}});
  const Json second =
      send("desk-a", first["timestamp"], {{"clients", {client("c2", "2026-01-01 00:00:00")}}});
  // The timestamps are compared as text, so their format has to sort in time order, and two syncs
  // in quick succession must still get different values.
  EXPECT_GT(second["timestamp"].get<std::string>(), first["timestamp"].get<std::string>());
  EXPECT_EQ(second["serverChanges"]["clients"],
            Json::array({{{"id", "c3"}, {"name", "from another device"}}}));
  EXPECT_EQ(second["serverChanges"]["workspaces"], Json::array());

  // Another desktop hears of the deletion, as a tombstone with the service's time.
  const Json other = send("desk-b", first["timestamp"], Json::object());
  // c1 was stored at the watermark itself and stays out, so the comparison is strictly "after".
  // The rows come in order of change: c3 was put before c2 was deleted, although c2 sorts first by
  // id.
  ASSERT_EQ(other["serverChanges"]["clients"].size(), 2u);
  // The tombstone keeps just these three fields, and deleted_at is the time of the second sync,
  // not the 2026-01-01 that desk-a sent.
  EXPECT_EQ(other["serverChanges"]["clients"][1],
            Json({{"id", "c2"}, {"workspace_id", "ws-1"}, {"deleted_at", second["timestamp"]}}));

  // A first run gets only what lives.
  const Json everything = send("desk-c", nullptr, Json::object());
  // c2 is left out: a desktop without a watermark never had the row, so it has nothing to delete.
  std::vector<std::string> ids;
  for (const Json& row : everything["serverChanges"]["clients"]) ids.push_back(row["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"c1", "c3"}));
  EXPECT_FALSE(everything["serverChanges"]["clients"][0].contains("is_dirty"));
}

TEST_F(CloudStoreTest, RefusesRowsOneByOneAndTakesTheRest) {
  // The same owner belongs to both workspaces, so the refusals below come from where a row lives
  // and not from missing membership.
  store_->create_workspace({{"id", "ws-2"}, {"name", "Rif"}}, {{owner_, "OWNER"}});
  sync({{"workspaceId", "ws-2"},
        {"changes",
         {{"clients",
           {{{"id", "private"},
             {"user_id", "u1"},
             {"workspace_id", "ws-2"},
             {"name", "P"},
             {"email", "p@x"},
             {"created_at", "t"},
             {"updated_at", "t"}}}}}}});
  const Json first =
      send("desk-a", nullptr,
           {{"clients", {client("c1"), client("gone")}}, {"invoices", {invoice("i1", "FAC-1")}}});
  const Json deleted = send("desk-a", first["timestamp"], {{"clients", {client("gone", "2026-01-01")}}});

  Json foreign = client("c-foreign");
  foreign["workspace_id"] = "ws-2";
  Json private_row = client("private");  // an id that lives in another workspace
  Json wrong_type = client("c-typed");
  wrong_type["phone"] = 612345678;
  // A line item has no workspace_id of its own; its workspace follows from the invoice it names,
  // here one of ws-2.
  Json line = {{"id", "l1"},      {"invoice_id", "i-of-ws-2"}, {"description", "d"},
               {"unit_price", 1}, {"created_at", "t"},         {"updated_at", "t"}};
  // This invoice must be stored before the request under test, or the line would point at an
  // unknown invoice instead of a foreign one.
  sync({{"workspaceId", "ws-2"},
        {"changes",
         {{"invoices",
           {{{"id", "i-of-ws-2"},
             {"user_id", "u1"},
             {"client_id", "private"},
             {"workspace_id", "ws-2"},
             {"invoice_number", "FAC-9"},
             {"issue_date", "2026-01-01"},
             {"created_at", "t"},
             {"updated_at", "t"}}}}}}});
  // One request mixes good and bad rows. The edit of "gone" is based on a version older than its
  // deletion, and i2 asks for FAC-1, which i1 already holds, while i3 brings a free number.
  const Json answer = send(
      "desk-b", first["timestamp"],
      {{"clients",
        {foreign, private_row, wrong_type, client("gone", nullptr, first["timestamp"]), client("c-new")}},
       {"invoices", {invoice("i2", "FAC-1"), invoice("i3", "FAC-2")}},
       {"lineItems", {line}}});
  std::vector<std::string> refusals;
  // Each refusal becomes one string, with the number or deletion time added only where present,
  // for example "invoices/i2:number_taken=FAC-1". An unexpected extra therefore fails the
  // comparison too.
  for (const Json& entry : answer["rejected"])
    refusals.push_back(entry["kind"].get<std::string>() + "/" + entry["id"].get<std::string>() + ":" +
                       entry["reason"].get<std::string>() +
                       (entry.contains("number") ? "=" + entry["number"].get<std::string>() : "") +
                       (entry.contains("deletedAt") ? "@" + entry["deletedAt"].get<std::string>() : ""));
  // Comparing vectors also fixes the order: by kind, and within a kind as the rows were sent.
  EXPECT_EQ(refusals, (std::vector<std::string>{
                          "clients/c-foreign:other_workspace", "clients/private:other_workspace",
                          "clients/c-typed:invalid_row",
                          "clients/gone:deleted_elsewhere@" + deleted["timestamp"].get<std::string>(),
                          "invoices/i2:number_taken=FAC-1", "lineItems/l1:other_workspace"}));
  std::set<std::string> live;
  for (const Json& row : store_->live_rows("ws-1", "clients")) live.insert(row["id"]);
  for (const Json& row : store_->live_rows("ws-1", "invoices")) live.insert(row["id"]);
  EXPECT_EQ(live, (std::set<std::string>{"c1", "c-new", "i1", "i3"}));
  // The refused client with the id "private" was named "private"; the name "P" shows that it did
  // not overwrite the row in ws-2.
  EXPECT_EQ(store_->live_rows("ws-2", "clients")[0]["name"], "P");
}

TEST_F(CloudStoreTest, MergesAStaleEditColumnByColumnAndTellsTheDesktopWhoseValueLost) {
  const Json start = send("desk-a", nullptr, {{"clients", {client("c1")}}});
  const Json base = start["timestamp"];
  // Both desktops edit from the same version, offline: A the phone and the address, B the address.
  Json from_a = client("c1", nullptr, base);
  from_a["phone"] = "0600";
  from_a["address"] = "A street";
  Json from_b = client("c1", nullptr, base);
  from_b["address"] = "B street";
  const Json a = send("desk-a", base, {{"clients", {from_a}}});
  EXPECT_EQ(a["conflicts"], Json::array());
  // B's base is older than A's write, so the row is merged. B's phone is still null as in the
  // base, which counts as unchanged and leaves A's 0600 in place.
  const Json b = send("desk-b", base, {{"clients", {from_b}}});
  EXPECT_EQ(b["rejected"], Json::array());
  // B's address won, so B has nothing to restore; the conflict is kept for A.
  EXPECT_EQ(b["conflicts"], Json::array());
  const Json merged = store_->live_rows("ws-1", "clients")[0];
  EXPECT_EQ(merged["phone"], "0600");        // changed on A only
  EXPECT_EQ(merged["address"], "B street");  // changed on both: the later request
  // B gets the merged row back, since it differs from what B sent.
  ASSERT_EQ(b["serverChanges"]["clients"].size(), 1u);
  EXPECT_EQ(b["serverChanges"]["clients"][0]["phone"], "0600");

  // A, whose address lost, hears of it once, with its own value to restore.
  const Json told = send("desk-a", a["timestamp"], Json::object());
  ASSERT_EQ(told["conflicts"].size(), 1u);
  EXPECT_EQ(told["conflicts"][0]["columns"], Json::array({"address"}));
  EXPECT_EQ(told["conflicts"][0]["mine"], Json({{"address", "A street"}}));
  // Asking again from the newer watermark brings nothing, so a desktop must keep the conflict when
  // it first gets it.
  EXPECT_EQ(send("desk-a", told["timestamp"], Json::object())["conflicts"], Json::array());

  // A desktop that missed the answer to its own edit sends it again on the old base: no conflict with itself.
  Json again = client("c1", nullptr, b["timestamp"]);
  again["phone"] = "0611";
  send("desk-c", b["timestamp"], {{"clients", {again}}});
  again["phone"] = "0622";
  // The row has moved on since this base, but the change in between came from desk-c itself, so
  // 0622 replaces 0611 without a conflict.
  const Json resent = send("desk-c", b["timestamp"], {{"clients", {again}}});
  EXPECT_EQ(resent["conflicts"], Json::array());
  EXPECT_EQ(store_->live_rows("ws-1", "clients")[0]["phone"], "0622");
  // desk-c also cleared the address B had set, but it started from a version that already held B's
  // value, so this is an ordinary later edit.
  EXPECT_EQ(send("desk-b", b["timestamp"], Json::object())["conflicts"], Json::array());
}

TEST_F(CloudStoreTest, RefusesOtherWorkspacesAndMalformedRequests) {
  sync({{"workspaceId", "ws-other"}, {"changes", Json::object()}}, 403);
  sync({{"workspaceId", "ws-1"}, {"changes", {{"clients", "nope"}}}}, 400);
  // Refusals of single rows name the row by its id, so a row without one fails the whole request.
  sync({{"workspaceId", "ws-1"}, {"changes", {{"clients", {{{"name", "no id"}}}}}}}, 400);
  EXPECT_EQ(store_->sync_text(owner_, "{").status, 400u);
  // The brackets are balanced, so it is the depth that gets this refused. It has to go in as raw
  // text, since the sync helper takes a value that is already parsed.
  const Answer deep = store_->sync_text(owner_, std::string(100000, '[') + std::string(100000, ']'));
  EXPECT_EQ(deep.status, 413u);
  EXPECT_EQ(Json::parse(deep.body)["error"], "the request body is nested deeper than 64 levels");
}

TEST(CloudDemoTest, SeedsAWholesalerOnce) {
  store::testing::TempDir temp;
  auto opened = CloudStore::open(temp.path() / "cloud.db");
  ASSERT_TRUE(opened.ok()) << opened.error();
  auto store = std::move(opened).value();
  seed_demo(*store, 1'780'000'000'000);
  // The second run must leave the accounts and rows as they are; the counts below would show
  // duplicates.
  seed_demo(*store, 1'780'000'000'000);
  ASSERT_EQ(store->accounts().size(), 2u);
  EXPECT_EQ(store->live_rows("ws-atlas-distribution", "products").size(), 60u);
  EXPECT_EQ(store->live_rows("ws-atlas-distribution", "clients").size(), 25u);
  std::set<double> rates;
  for (const Json& product : store->live_rows("ws-atlas-distribution", "products"))
    rates.insert(product["vat_rate"].get<double>());
  // The doubles are compared exactly, so the rates have to come back from the database without
  // rounding.
  EXPECT_EQ(rates, (std::set<double>{0.0, 0.07, 0.10, 0.14, 0.20}));
  std::set<std::string> types;
  for (const Json& document : store->live_rows("ws-atlas-distribution", "invoices"))
    types.insert(document["document_type"].get<std::string>());
  EXPECT_EQ(types, (std::set<std::string>{"AVOIR", "BON_LIVRAISON", "DEVIS", "FACTURE", "PROFORMA"}));
  // Every demo row is one a desktop takes as it comes.
  for (const store::SyncedKind& kind : store::synced_kinds()) {
    if (!kind.sent) continue;
    for (const Json& row : store->live_rows("ws-atlas-distribution", kind.key)) {
      // An empty result means the row is acceptable. The column is read only when the expectation
      // fails, so the empty case is never dereferenced.
      const auto problem = store::check_row(kind, row);
      EXPECT_FALSE(problem) << kind.key << " " << row["id"] << ": " << problem->column;
    }
  }
  const Json status = store->sign_in_status(std::string(32, 'c'), true).body;
  // Compared as text: the leading zeros and the spaces between the groups must be kept.
  EXPECT_EQ(status["workspace"]["bankAccount"], "011 780 0000123456789012 34");
}

}  // namespace
}  // namespace zellivant::cloud
