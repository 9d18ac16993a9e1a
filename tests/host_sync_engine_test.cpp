// One synchronisation run against a real, migrated database file, with the service's answers scripted:
// what is sent, how received rows are merged, what is cleaned, and how each failure leaves the database.

#include "host/sync_engine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "store/connection_pool.h"
#include "store_test_support.h"

namespace zellivant::host {
namespace {

using store::testing::BridgeTest;
using store::testing::Json;
using store::testing::reply;

constexpr const char* kWorkspace = "ws-1";
constexpr const char* kStamp = "2026-05-01T10:00:00.000Z";

class SyncEngineTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    must(
        "INSERT INTO users (id, name, email, password, created_at, updated_at) VALUES ('u1', 'Owner', "
        "'owner@example.ma', 'pbkdf2-sha256$1$salt$hash', 'x', 'x')");
    must("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES (?, 'Atlas', 'x', 'x')",
         {kWorkspace});
  }

  // Runs one synchronisation whose request gets `answer`; `during` runs while the request is in flight.
  Outcome sync(HttpResult answer, const std::function<void()>& during = nullptr) {
    auto lease = bridge_.find_pool(store::testing::kDb)->acquire();
    if (!lease.ok()) return Outcome::failure(lease.failure());
    SyncRun run;
    run.workspace_id = kWorkspace;
    run.endpoint = "http://cloud.test/api/sync";
    run.post = [&](const std::string& body) {
      sent.push_back(Json::parse(body));
      if (during) during();
      return answer;
    };
    run.progress = [&](int percent, const std::string& message) { progress.emplace_back(percent, message); };
    run.note = [&](const std::string& line) { notes.push_back(line); };
    run.now = [] { return std::string("2026-05-01T09:59:59.123Z"); };
    return run_sync(lease.value()->handle(), run);
  }

  static HttpResult ok(const nlohmann::json& server_changes, const std::string& stamp = kStamp) {
    return {true, "", 200, nlohmann::json{{"timestamp", stamp}, {"serverChanges", server_changes}}.dump()};
  }

  void add_client(const std::string& id, int dirty = 1) {
    must(
        "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at, is_dirty) "
        "VALUES (?, 'u1', ?, ?, ?, datetime('now'), datetime('now'), ?)",
        {id, kWorkspace, "Client " + id, id + "@example.ma", dirty});
  }

  Json watermark() {
    return rows("SELECT last_synced_at FROM workspaces WHERE id = ?", {kWorkspace})[0]["last_synced_at"];
  }

  std::vector<Json> sent;
  std::vector<std::pair<int, std::string>> progress;
  std::vector<std::string> notes;
};

TEST_F(SyncEngineTest, AnEmptyRunSendsSevenEmptyArraysAndAdvancesTheWatermark) {
  ASSERT_EQ(reply(sync(ok(Json::object()))),
            (Json{{"timestamp", kStamp}, {"renumbered", Json::array()}, {"conflicts", 0}}));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["workspaceId"], kWorkspace);
  EXPECT_TRUE(sent[0]["lastSyncedAt"].is_null());
  for (const char* key :
       {"clients", "products", "livreurs", "invoices", "lineItems", "payments", "commerciaux"}) {
    EXPECT_EQ(sent[0]["changes"][key], Json::array()) << key;
  }
  EXPECT_EQ(watermark(), kStamp);
  const std::vector<std::pair<int, std::string>> expected = {
      {5, "Resolving synchronization history..."},
      {10, "Gathering local changes..."},
      {30, "Uploading local cache to server..."},
      {50, "Applying server modifications to local database..."},
      {75, "Cleaning local database logs..."},
      {90, "Finalizing local workspace setup..."},
      {100, "Sync Completed!"}};
  EXPECT_EQ(progress, expected);

  // The next run sends the watermark.
  ASSERT_TRUE(sync(ok(Json::object(), "2026-05-02T00:00:00.000Z")).ok());
  EXPECT_EQ(sent[1]["lastSyncedAt"], kStamp);
}

TEST_F(SyncEngineTest, SendsWholeDirtyAndDeletedRowsOfEveryWorkspaceThenCleansAndRemovesThem) {
  must("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-2', 'Other', 'x', 'x')");
  add_client("c-dirty");
  add_client("c-clean", 0);
  must(
      "INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, created_at, updated_at, "
      "is_dirty, "
      "deleted_at) VALUES ('p-gone', 'ws-2', 'S', 'Gone', 1.5, 'x', 'x', 1, datetime('now'))");
  ASSERT_TRUE(sync(ok(Json::object())).ok());

  const Json& changes = sent[0]["changes"];
  ASSERT_EQ(changes["clients"].size(), 1u);
  EXPECT_EQ(changes["clients"][0]["id"], "c-dirty");
  EXPECT_EQ(changes["clients"][0]["is_dirty"], 1);
  EXPECT_TRUE(changes["clients"][0].contains("commercial_id"));  // every column, nulls included
  ASSERT_EQ(changes["products"].size(), 1u);
  EXPECT_EQ(changes["products"][0]["base_price_ht"], 1.5);

  EXPECT_EQ(rows("SELECT is_dirty, last_synced_at FROM clients WHERE id = 'c-dirty'"),
            Json::parse(R"([{"is_dirty":0,"last_synced_at":"2026-05-01T10:00:00.000Z"}])"));
  EXPECT_EQ(rows("SELECT id FROM products"), Json::array());
}

// Each case: the rows received, then the rows the local database must hold afterwards.
struct MergeCase {
  const char* name;
  const char* server_changes;
  const char* query;
  const char* expected;
  std::vector<std::string> notes;
};

class SyncMergeTest : public SyncEngineTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(SyncMergeTest, StoresWhatTheServiceSends) {
  const MergeCase& c = GetParam();
  ASSERT_TRUE(sync(ok(Json::parse(c.server_changes))).ok());
  EXPECT_EQ(rows(c.query), Json::parse(c.expected));
  EXPECT_EQ(notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncMergeTest,
    ::testing::Values(
        MergeCase{"PaymentOfAnUnknownInvoice",
                  R"({"payments":[{"id":"pay-1","invoice_id":"abcdefgh-123","client_id":"c-9","user_id":"u-9",
                      "workspace_id":"ws-1","amount":10,"method":"CHECK","commercial_id":"rep-9",
                      "created_at":"t","updated_at":"t"}]})",
                  "SELECT (SELECT json_group_array(invoice_number) FROM invoices) AS invoices,"
                  " (SELECT json_group_array(name || '|' || email) FROM clients) AS clients,"
                  " (SELECT json_group_array(name) FROM users WHERE id <> 'u1') AS users,"
                  " (SELECT json_group_array(name || '|' || commission_rate) FROM commerciaux) AS reps,"
                  " (SELECT is_dirty FROM payments) AS dirty",
                  R"([{"invoices":"[\"UNK-INV-ABCDEFGH\"]",
                       "clients":"[\"Unknown Client|unknown_client_unknown_client@placeholder.zellivant.invalid\",\"Unknown Client|unknown_client_c-9@placeholder.zellivant.invalid\"]",
                       "users":"[\"Collaborator\",\"Collaborator\"]","reps":"[\"Unknown Rep|0.0\"]","dirty":0}])",
                  {"[Sync] User unknown_user not found locally. Inserting placeholder.",
                   "[Sync] Client unknown_client not found locally. Inserting placeholder.",
                   "[Sync] Invoice abcdefgh-123 not found locally. Inserting placeholder.",
                   "[Sync] Client c-9 not found locally. Inserting placeholder.",
                   "[Sync] User u-9 not found locally. Inserting placeholder.",
                   "[Sync] Commercial rep-9 not found locally. Inserting placeholder."}},
        MergeCase{
            "InvoiceWithUnknownDriverAndSourceThenItsLine",
            R"({"invoices":[{"id":"inv-2","user_id":"u1","client_id":"unknown_client","workspace_id":"ws-1",
                      "invoice_number":"FAC-1","issue_date":"2026-01-01","livreur_id":"drv-1",
                      "converted_from_id":"quote-1","created_at":"t","updated_at":"t"}],
                      "lineItems":[{"id":"item-1","invoice_id":"inv-3","description":"d","unit_price":2,
                      "created_at":"t","updated_at":"t"}]})",
            "SELECT id, invoice_number, livreur_id, converted_from_id FROM invoices ORDER BY id",
            R"([{"id":"inv-2","invoice_number":"FAC-1","livreur_id":"drv-1","converted_from_id":"quote-1"},
                      {"id":"inv-3","invoice_number":"UNK-INV-INV-3","livreur_id":null,"converted_from_id":null},
                      {"id":"quote-1","invoice_number":"UNK-INV-QUOTE-1","livreur_id":null,"converted_from_id":null}])",
            {"[Sync] User unknown_user not found locally. Inserting placeholder.",
             "[Sync] Client unknown_client not found locally. Inserting placeholder.",
             "[Sync] Livreur drv-1 not found locally. Inserting placeholder.",
             "[Sync] Invoice quote-1 not found locally. Inserting placeholder.",
             "[Sync] Invoice inv-3 not found locally. Inserting placeholder."}},
        MergeCase{"UsersKeepTheirPasswordAndTracking",
                  R"({"users":[{"id":"u1","name":"Renamed","email":"new@example.ma","created_at":"c",
                      "updated_at":"u","image":"pic","password":"x","is_dirty":1}]})",
                  "SELECT name, email, password, image, is_dirty FROM users",
                  R"([{"name":"Renamed","email":"new@example.ma","password":"pbkdf2-sha256$1$salt$hash",
                       "image":"pic","is_dirty":0}])",
                  {}},
        MergeCase{
            "WorkspaceDefaultsAndFlags",
            R"({"workspaces":[{"id":"ws-1","name":"Atlas SARL","type":"","ice":"","city":"Fès",
                      "is_default":true,"is_active":0,"created_at":"c","updated_at":"u","cnss":"ignored"}]})",
            "SELECT name, type, ice, city, is_default, is_active, cnss, is_dirty, last_synced_at FROM "
            "workspaces",
            R"([{"name":"Atlas SARL","type":"PERSONAL","ice":null,"city":"Fès","is_default":1,"is_active":0,
                       "cnss":null,"is_dirty":0,"last_synced_at":"2026-05-01T10:00:00.000Z"}])",
            {}},
        MergeCase{
            "TwoMissingInvoicesSharingTheirFirstEightCharacters",
            R"({"lineItems":[{"id":"l1","invoice_id":"fac-1700000000001","description":"a","unit_price":1,
                      "created_at":"t","updated_at":"t"},{"id":"l2","invoice_id":"fac-1700000000002",
                      "description":"b","unit_price":1,"created_at":"t","updated_at":"t"}]})",
            "SELECT invoice_number FROM invoices ORDER BY id",
            R"([{"invoice_number":"UNK-INV-FAC-1700"},{"invoice_number":"UNK-INV-FAC-1700000000002"}])",
            {"[Sync] User unknown_user not found locally. Inserting placeholder.",
             "[Sync] Client unknown_client not found locally. Inserting placeholder.",
             "[Sync] Invoice fac-1700000000001 not found locally. Inserting placeholder.",
             "[Sync] Invoice fac-1700000000002 not found locally. Inserting placeholder."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncEngineTest, TheReceivedVersionOverwritesADirtyRowAndIsAlwaysLive) {
  add_client("c1");
  must("UPDATE clients SET deleted_at = NULL, phone = 'local' WHERE id = 'c1'");
  const auto received =
      Json::parse(R"({"clients":[{"id":"c1","user_id":"u1","workspace_id":"ws-1","name":"Cloud",
      "email":"c1@example.ma","phone":"cloud","created_at":"t","updated_at":"t"}]})");
  ASSERT_TRUE(sync(ok(received)).ok());
  EXPECT_EQ(rows("SELECT name, phone, is_dirty, deleted_at FROM clients"),
            Json::parse(R"([{"name":"Cloud","phone":"cloud","is_dirty":0,"deleted_at":null}])"));
}

TEST_F(SyncEngineTest, ARowDeletedLocallyAndAlsoReceivedIsRemoved) {
  add_client("c1");
  must("UPDATE clients SET deleted_at = datetime('now') WHERE id = 'c1'");
  const auto received =
      Json::parse(R"({"clients":[{"id":"c1","user_id":"u1","workspace_id":"ws-1","name":"Cloud",
      "email":"c1@example.ma","created_at":"t","updated_at":"t"}]})");
  ASSERT_TRUE(sync(ok(received)).ok());
  EXPECT_EQ(rows("SELECT id FROM clients"), Json::array());
}

TEST_F(SyncEngineTest, ARowEditedWhileTheRequestIsInFlightStaysDirty) {
  add_client("c1");
  add_client("c2");
  ASSERT_TRUE(
      sync(ok(Json::object()), [&] { must("UPDATE clients SET phone = '0600' WHERE id = 'c1'"); }).ok());
  EXPECT_EQ(
      rows("SELECT id, is_dirty, phone FROM clients ORDER BY id"),
      Json::parse(R"([{"id":"c1","is_dirty":1,"phone":"0600"},{"id":"c2","is_dirty":0,"phone":null}])"));
  ASSERT_TRUE(sync(ok(Json::object())).ok());
  ASSERT_EQ(sent[1]["changes"]["clients"].size(), 1u);
  EXPECT_EQ(sent[1]["changes"]["clients"][0]["phone"], "0600");
}

// The service answers with rows it had before this run's edits reached it: a row sent dirty takes the
// service's version, while rows edited during the request (one sent, one clean until then) keep the edit.
TEST_F(SyncEngineTest, ARowEditedWhileTheRequestIsInFlightKeepsTheEditOverTheReceivedVersion) {
  add_client("sent");
  add_client("edited-sent");
  add_client("edited-clean", 0);
  const auto received = Json::parse(R"({"clients":[
      {"id":"sent","user_id":"u1","workspace_id":"ws-1","name":"Cloud","email":"a@x.ma","phone":"cloud","created_at":"t","updated_at":"t"},
      {"id":"edited-sent","user_id":"u1","workspace_id":"ws-1","name":"Cloud","email":"b@x.ma","phone":"cloud","created_at":"t","updated_at":"t"},
      {"id":"edited-clean","user_id":"u1","workspace_id":"ws-1","name":"Cloud","email":"c@x.ma","phone":"cloud","created_at":"t","updated_at":"t"}]})");
  ASSERT_TRUE(
      sync(ok(received), [&] {
        must("UPDATE clients SET phone = 'typed', is_dirty = 1 WHERE id IN ('edited-sent', 'edited-clean')");
      }).ok());
  EXPECT_EQ(rows("SELECT id, name, phone, is_dirty FROM clients ORDER BY id"), Json::parse(R"([
      {"id":"edited-clean","name":"Client edited-clean","phone":"typed","is_dirty":1},
      {"id":"edited-sent","name":"Client edited-sent","phone":"typed","is_dirty":1},
      {"id":"sent","name":"Cloud","phone":"cloud","is_dirty":0}])"));
  EXPECT_EQ(notes,
            (std::vector<std::string>{
                "[Sync] Client edited-clean was changed here during this run; the local version is kept "
                "and sent next time.",
                "[Sync] Client edited-sent was changed here during this run; the local version is kept "
                "and sent next time."}));
}

TEST_F(SyncEngineTest, ADeletedClientStillReferencedStaysHiddenIsNotSentAgainAndGoesWithItsDocuments) {
  add_client("c1");
  must(
      "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at, "
      "updated_at, is_dirty) VALUES ('inv-1', 'u1', 'c1', ?, 'FAC-1', '2026-01-01', 'x', 'x', 0)",
      {kWorkspace});
  must("UPDATE clients SET deleted_at = datetime('now') WHERE id = 'c1'");

  const Outcome first = sync(ok(Json::object()));
  ASSERT_TRUE(first.ok()) << "a refused removal must not stop the run: " << first.error();
  EXPECT_EQ(watermark(), kStamp);
  EXPECT_EQ(rows("SELECT id, is_dirty FROM clients WHERE deleted_at IS NOT NULL"),
            Json::parse(R"([{"id":"c1","is_dirty":0}])"));
  ASSERT_EQ(notes.size(), 1u);

  ASSERT_TRUE(sync(ok(Json::object())).ok());
  EXPECT_EQ(sent[1]["changes"]["clients"], Json::array());

  must("UPDATE invoices SET deleted_at = datetime('now'), is_dirty = 1 WHERE id = 'inv-1'");
  ASSERT_TRUE(sync(ok(Json::object())).ok());
  EXPECT_EQ(rows("SELECT id FROM clients UNION ALL SELECT id FROM invoices"), Json::array());
}

// Each case: the service's answer and the failure text; nothing is cleaned and the watermark stays.
struct FailureCase {
  const char* name;
  HttpResult answer;
  const char* error;
};

class SyncFailureTest : public SyncEngineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SyncFailureTest, StopsBeforeStoringAnything) {
  add_client("c1");
  EXPECT_EQ(store::testing::error_of(sync(GetParam().answer)), GetParam().error);
  EXPECT_TRUE(watermark().is_null());
  EXPECT_EQ(rows("SELECT is_dirty FROM clients"), Json::parse(R"([{"is_dirty":1}])"));
  EXPECT_EQ(progress.back().first, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncFailureTest,
    ::testing::Values(
        FailureCase{"Unreachable",
                    {false, "Could not connect: Connection refused", 0, ""},
                    "Failed to fetch from http://cloud.test/api/sync: Could not connect: Connection refused"},
        FailureCase{"ServerError",
                    {true, "", 500, "database is on fire"},
                    "Sync server responded with error: database is on fire"},
        FailureCase{"Forbidden",
                    {true, "", 403, R"({"error":"not a member"})"},
                    R"(Sync server responded with error: {"error":"not a member"})"},
        FailureCase{"Unauthorized", {true, "", 401, "{}"}, kSignInAgainText},
        FailureCase{
            "NotJson", {true, "", 200, "<html>"}, "Sync server sent a response that is not JSON: <html>"},
        FailureCase{"NoServerChanges",
                    {true, "", 200, R"({"timestamp":"t"})"},
                    "Sync server sent a response without timestamp or serverChanges"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncEngineTest, ARefusalWhileStoringKeepsEarlierRowsAndLeavesTheWatermarkAndDirtyRows) {
  add_client("c-local");
  must(
      "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at, "
      "updated_at) VALUES ('inv-local', 'u1', 'c-local', ?, 'FAC-TAKEN', '2026-01-01', 'x', 'x')",
      {kWorkspace});
  const auto received =
      Json::parse(R"({"products":[{"id":"p1","workspace_id":"ws-1","sku":"S","designation":"D",
      "base_price_ht":3,"created_at":"t","updated_at":"t"}],
      "invoices":[{"id":"inv-cloud","user_id":"u1","client_id":"c-local","workspace_id":"ws-1",
      "invoice_number":"FAC-TAKEN","issue_date":"2026-01-01","created_at":"t","updated_at":"t"}]})");
  EXPECT_EQ(store::testing::error_of(sync(ok(received))),
            "UNIQUE constraint failed: invoices.invoice_number");
  EXPECT_TRUE(watermark().is_null());
  EXPECT_EQ(rows("SELECT id FROM products"), Json::parse(R"([{"id":"p1"}])"));
  EXPECT_EQ(rows("SELECT is_dirty FROM clients"), Json::parse(R"([{"is_dirty":1}])"));
}

}  // namespace
}  // namespace zellivant::host
