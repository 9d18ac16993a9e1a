// One synchronisation run against a real, migrated database file, with the service's answers scripted:
// what is sent, how received rows are merged, what is cleaned, and how each failure leaves the database.

#include "host/sync_engine.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "store/connection_pool.h"
#include "store/synced_kinds.h"
#include "store_test_support.h"

namespace zellivant::host {
namespace {

using store::testing::BridgeTest;
using store::testing::Json;
using store::testing::reply;

// The workspace that the runs in these tests synchronise. Rows placed under 'ws-2' belong to
// another one and must be neither sent nor overwritten by such a run.
constexpr const char* kWorkspace = "ws-1";

// A run's answer, members in any order.
nlohmann::json result(const Outcome& outcome) {
  // The check does not end the test, so a failed outcome still returns. It gives back a null value
  // instead of parsing, and the caller's comparison then fails as well, with the error already
  // printed.
  EXPECT_TRUE(outcome.ok()) << outcome.error();
  return outcome.ok() ? nlohmann::json::parse(outcome.json()) : nlohmann::json();
}
// The service's time in scripted answers. It differs from the desktop clock set in sync(),
// 09:59:59.123Z, so a watermark equal to this value can only have come from the answer.
constexpr const char* kStamp = "2026-05-01T10:00:00.000Z";

// Fixture for one desktop database and a scripted service. A test puts rows in place, calls sync()
// with the answer the service should give, then looks at the tables and at what the callbacks
// recorded.
class SyncEngineTest : public BridgeTest {
 protected:
  // The base class goes first because the inserts need its database. User 'u1' and workspace
  // 'ws-1' are the parents that the clients, invoices and products of the tests refer to. The
  // workspace gets no last_synced_at, so each test starts as a desktop that has not synchronised
  // yet.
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
    // The lease is a local of this function, so the connection stays held for the whole run, and a
    // pool that cannot give one is reported as an ordinary failed outcome.
    auto lease = bridge_.find_pool(store::testing::kDb)->acquire();
    if (!lease.ok()) return Outcome::failure(lease.failure());
    SyncRun run;
    run.workspace_id = kWorkspace;
    run.endpoint = "http://cloud.test/api/sync";
    // Stands in for the network. The body is recorded first and `during` runs next, so an edit
    // made there comes after the rows were gathered and before the answer is merged, which is the
    // window the in-flight tests need.
    run.post = [&](const std::string& body) {
      sent.push_back(Json::parse(body));
      if (during) during();
      return answer;
    };
    // Keeps percent and code of each step in order, so a test can check the full sequence or,
    // after a failure, the last step reached.
    run.progress = [&](const SyncStep& step) { progress.emplace_back(step.percent, step.code); };
    // Flattens a note into one line of kind, table and id, such as "deletion_kept clients c1". The
    // detail is appended as JSON only when it has content, so notes without one compare equal to
    // the short form.
    run.note = [&](const SyncNote& note) {
      notes.push_back(note.kind + " " + note.table + " " + note.id +
                      (note.detail.empty() ? "" : " " + note.detail.dump()));
    };
    // A fixed desktop clock, slightly behind the service's stamp, keeps the runs repeatable.
    run.now = [] { return std::string("2026-05-01T09:59:59.123Z"); };
    return run_sync(lease.value()->handle(), run);
  }

  // Builds a complete successful answer: the request went through, no transport error, status 200,
  // and a body with the two members `timestamp` and `serverChanges`. Tests that need a `rejected`
  // list or a broken body write the HttpResult themselves.
  static HttpResult ok(const nlohmann::json& server_changes, const std::string& stamp = kStamp) {
    return {true, "", 200, nlohmann::json{{"timestamp", stamp}, {"serverChanges", server_changes}}.dump()};
  }

  void add_client(const std::string& id, int dirty = 1) {
    must(
        "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at, is_dirty) "
        "VALUES (?, 'u1', ?, ?, ?, datetime('now'), datetime('now'), ?)",
        {id, kWorkspace, "Client " + id, id + "@example.ma", dirty});
  }

  // The time up to which the workspace is synchronised, as JSON null before the first successful
  // run. It is read from the database and not from the outcome, so it shows what was really
  // stored.
  Json watermark() {
    return rows("SELECT last_synced_at FROM workspaces WHERE id = ?", {kWorkspace})[0]["last_synced_at"];
  }

  // One parsed body per request, in order. This list, `progress` and `notes` are not emptied
  // between runs, so in a test that synchronises twice sent[1] is the second request and `notes`
  // holds those of both runs.
  std::vector<Json> sent;
  std::vector<std::pair<int, std::string>> progress;
  std::vector<std::string> notes;
};

// Even with nothing to send, a run makes its request, because the answer may bring rows and the
// watermark has to move on.
TEST_F(SyncEngineTest, AnEmptyRunSendsSevenEmptyArraysAndAdvancesTheWatermark) {
  EXPECT_EQ(result(sync(ok(Json::object()))),
            (nlohmann::json{{"timestamp", kStamp}, {"renumbered", Json::array()}, {"conflicts", 0}}));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["workspaceId"], kWorkspace);
  EXPECT_TRUE(sent[0]["lastSyncedAt"].is_null());
  // A key missing from the body would read as null here and differ from an empty array, so the
  // loop proves that each of the seven lists is present even when it has no rows.
  for (const char* key :
       {"clients", "products", "livreurs", "invoices", "lineItems", "payments", "commerciaux"}) {
    EXPECT_EQ(sent[0]["changes"][key], Json::array()) << key;
  }
  EXPECT_EQ(watermark(), kStamp);
  // The whole sequence is compared, so a step that is added, dropped or reordered fails here. The
  // failure tests further down rely on 30 being the upload step.
  const std::vector<std::pair<int, std::string>> expected = {{5, "history"}, {10, "gather"}, {30, "upload"},
                                                             {50, "apply"},  {75, "clean"},  {90, "finalize"},
                                                             {100, "done"}};
  EXPECT_EQ(progress, expected);

  // The next run sends the watermark.
  ASSERT_TRUE(sync(ok(Json::object(), "2026-05-02T00:00:00.000Z")).ok());
  EXPECT_EQ(sent[1]["lastSyncedAt"], kStamp);
}

// Four situations meet in one run: a dirty row, a clean one, a deleted one, and rows of another
// workspace. The first and third are sent and then settled, the second is not sent, and the last
// are left exactly as they were.
TEST_F(SyncEngineTest, SendsWholeDirtyAndDeletedRowsOfItsWorkspaceOnlyThenCleansAndRemovesThem) {
  must("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-2', 'Other', 'x', 'x')");
  add_client("c-dirty");
  add_client("c-clean", 0);
  must(
      "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at, is_dirty) "
      "VALUES ('c-other', 'u1', 'ws-2', 'Other', 'o@example.ma', 'x', 'x', 1)");
  // A deletion is a row with deleted_at set that is still in the table. It travels whole like an
  // edit, and the row is removed only after the service has answered.
  must(
      "INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, created_at, updated_at, "
      "is_dirty, deleted_at) VALUES ('p-gone', 'ws-1', 'S', 'Gone', 1.5, 'x', 'x', 1, datetime('now'))");
  // The invoice is clean and only its line is dirty. A line has no workspace of its own in this
  // insert and is placed through its invoice, so picking lines by their dirty flag alone would
  // send this one with the wrong workspace.
  must(
      "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at, "
      "updated_at, is_dirty) VALUES ('inv-other', 'u1', 'c-other', 'ws-2', 'FAC-9', '2026-01-01', 'x', 'x', "
      "0)");
  must(
      "INSERT INTO line_items (id, invoice_id, description, unit_price, created_at, updated_at, is_dirty) "
      "VALUES ('line-other', 'inv-other', 'd', 1, 'x', 'x', 1)");
  ASSERT_TRUE(sync(ok(Json::object())).ok());

  const Json& changes = sent[0]["changes"];
  ASSERT_EQ(changes["clients"].size(), 1u);
  EXPECT_EQ(changes["clients"][0]["id"], "c-dirty");
  EXPECT_EQ(changes["clients"][0]["is_dirty"], 1);
  EXPECT_TRUE(changes["clients"][0]["last_synced_at"].is_null());  // the version it was based on
  EXPECT_TRUE(changes["clients"][0].contains("commercial_id"));    // every column, nulls included
  ASSERT_EQ(changes["products"].size(), 1u);
  EXPECT_EQ(changes["products"][0]["base_price_ht"], 1.5);
  EXPECT_EQ(changes["lineItems"], Json::array());  // its document belongs to the other workspace

  // After delivery the row carries the service's stamp and not the desktop's time, the same value
  // as the workspace's watermark.
  EXPECT_EQ(rows("SELECT is_dirty, last_synced_at FROM clients WHERE id = 'c-dirty'"),
            Json::parse(R"([{"is_dirty":0,"last_synced_at":"2026-05-01T10:00:00.000Z"}])"));
  EXPECT_EQ(rows("SELECT id FROM products"), Json::array());
  // The other workspace's rows wait, dirty, for their own run.
  EXPECT_EQ(rows("SELECT id FROM clients WHERE is_dirty = 1 UNION ALL SELECT id FROM line_items WHERE "
                 "is_dirty = 1"),
            Json::parse(R"([{"id":"c-other"},{"id":"line-other"}])"));
}

// The one table of synchronised kinds holds every column of the migrated schema (but the desktop's own
// bookkeeping) with its type and whether it must have a value: a column a migration adds and the table
// misses would be dropped on receipt without a word.
TEST_F(SyncEngineTest, TheTableOfSynchronisedKindsMatchesTheMigratedSchema) {
  // Each kind is turned into two lists of text such as "name text required", one from the database
  // and one from the table in the code. Comparing text makes a failure show directly which column,
  // type or requirement differs.
  for (const store::SyncedKind& kind : store::synced_kinds()) {
    std::vector<std::string> schema, table;
    for (const Json& c :
         rows("SELECT name, type, \"notnull\" AS nn, dflt_value, pk FROM pragma_table_info(?)",
              {kind.table})) {
      const std::string name = c["name"];
      if (name == "is_dirty" || name == "last_synced_at" || name == "deleted_at") continue;
      // The desktop's own secrets and settings of a user stay on the desktop.
      if (std::string(kind.key) == "users" && !store::synced_column(kind, name)) continue;
      // Two types are enough: a column declared TEXT is text and one declared otherwise counts as
      // a number. A column declared with a text type under another name would therefore show up
      // here as a mismatch.
      const std::string type = c["type"] == "TEXT" ? "text" : "number";
      // A received row must bring a value when the column is the primary key, or when it is NOT
      // NULL and has no default. A NOT NULL column with a default stays optional because the
      // database can fill it.
      const bool required = c["pk"] == 1 || (c["nn"] == 1 && c["dflt_value"].is_null());
      schema.push_back(name + " " + type + (required ? " required" : ""));
    }
    for (const store::SyncedColumn& column : kind.columns) {
      const std::string type = column.type == store::ValueType::kText ? "text" : "number";
      table.push_back(std::string(column.name) + " " + type + (column.required ? " required" : ""));
      // A reference has to name a kind that is itself in the table; a misspelt one would point to
      // nothing.
      if (column.refers_to) {
        EXPECT_NE(store::synced_kind(column.refers_to), nullptr) << column.name;
      }
    }
    // Both sides are sorted because the order of columns is not part of the agreement between
    // them.
    std::sort(schema.begin(), schema.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(table, schema) << kind.key;
  }
}

// Each case: the rows received, then the rows the local database must hold afterwards.
struct MergeCase {
  // Used as the last part of the test's name, so it must be unique within the suite and made of
  // characters GoogleTest accepts there.
  const char* name;
  const char* server_changes;
  // Picks out the columns a case is about, so that generated values such as times do not have to
  // be written in `expected`.
  const char* query;
  const char* expected;
  // The notes the run must give, in order, in the one-line form that sync() records. The
  // comparison is exact, so a case without placeholders also proves that none were made.
  std::vector<std::string> notes;
};

// Each case gets a fixture and database of its own, so placeholders made for one case cannot
// satisfy the references of another.
class SyncMergeTest : public SyncEngineTest, public ::testing::WithParamInterface<MergeCase> {};

// A received row may refer to rows this desktop does not have. The run must then create
// placeholders and store the row, not drop it.
TEST_P(SyncMergeTest, StoresWhatTheServiceSends) {
  const MergeCase& c = GetParam();
  ASSERT_TRUE(sync(ok(Json::parse(c.server_changes))).ok());
  EXPECT_EQ(rows(c.query), Json::parse(c.expected));
  EXPECT_EQ(notes, c.notes);
}

// Placeholders are made parents first. For the payment, the missing invoice needs a user and a
// client, so `unknown_user` and `unknown_client` come before it, followed by the payment's own
// client, user and representative. The invoice number is "UNK-INV-" plus the first eight
// characters of the id in capitals: "abcdefgh-123" gives "UNK-INV-ABCDEFGH". Two ids that both
// begin with "fac-1700" would collide, so the second uses its whole id. The other cases show a
// received password and an unlisted column being ignored, and an empty type becoming "PERSONAL".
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
                  {"placeholder users unknown_user", "placeholder clients unknown_client",
                   "placeholder invoices abcdefgh-123", "placeholder clients c-9", "placeholder users u-9",
                   "placeholder commerciaux rep-9"}},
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
            {"placeholder users unknown_user", "placeholder clients unknown_client",
             "placeholder invoices quote-1", "placeholder livreurs drv-1", "placeholder invoices inv-3"}},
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
            {"placeholder users unknown_user", "placeholder clients unknown_client",
             "placeholder invoices fac-1700000000001", "placeholder invoices fac-1700000000002"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncEngineTest, TheReceivedVersionOverwritesADirtyRowAndIsAlwaysLive) {
  add_client("c1");
  // This edit is made before the run, so it is part of what the service was sent. That is why the
  // received version may replace it, unlike an edit made during the request.
  must("UPDATE clients SET deleted_at = NULL, phone = 'local' WHERE id = 'c1'");
  const auto received =
      Json::parse(R"({"clients":[{"id":"c1","user_id":"u1","workspace_id":"ws-1","name":"Cloud",
      "email":"c1@example.ma","phone":"cloud","created_at":"t","updated_at":"t"}]})");
  ASSERT_TRUE(sync(ok(received)).ok());
  EXPECT_EQ(rows("SELECT name, phone, is_dirty, deleted_at FROM clients"),
            Json::parse(R"([{"name":"Cloud","phone":"cloud","is_dirty":0,"deleted_at":null}])"));
}

// The deletion was made before the run and was sent with it, so the version in the answer must not
// bring the client back. After the merge and the cleaning no row is left.
TEST_F(SyncEngineTest, ARowDeletedLocallyAndAlsoReceivedIsRemoved) {
  add_client("c1");
  must("UPDATE clients SET deleted_at = datetime('now') WHERE id = 'c1'");
  const auto received =
      Json::parse(R"({"clients":[{"id":"c1","user_id":"u1","workspace_id":"ws-1","name":"Cloud",
      "email":"c1@example.ma","created_at":"t","updated_at":"t"}]})");
  ASSERT_TRUE(sync(ok(received)).ok());
  EXPECT_EQ(rows("SELECT id FROM clients"), Json::array());
}

// The dirty flag of c1 is 1 both before and after the edit, so the flag alone cannot tell that the
// row changed after it was gathered. Cleaning it like c2 would leave the new phone number on this
// desktop only.
TEST_F(SyncEngineTest, ARowEditedWhileTheRequestIsInFlightStaysDirty) {
  add_client("c1");
  add_client("c2");
  ASSERT_TRUE(
      sync(ok(Json::object()), [&] { must("UPDATE clients SET phone = '0600' WHERE id = 'c1'"); }).ok());
  EXPECT_EQ(
      rows("SELECT id, is_dirty, phone FROM clients ORDER BY id"),
      Json::parse(R"([{"id":"c1","is_dirty":1,"phone":"0600"},{"id":"c2","is_dirty":0,"phone":null}])"));
  // The second run shows why the flag had to stay: it sends c1 alone, now with the phone number
  // typed during the first request.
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
        // The flag is set here as well because 'edited-clean' starts at 0. It was not in the
        // request, so a check limited to the rows that were sent would miss this edit.
        must("UPDATE clients SET phone = 'typed', is_dirty = 1 WHERE id IN ('edited-sent', 'edited-clean')");
      }).ok());
  EXPECT_EQ(rows("SELECT id, name, phone, is_dirty FROM clients ORDER BY id"), Json::parse(R"([
      {"id":"edited-clean","name":"Client edited-clean","phone":"typed","is_dirty":1},
      {"id":"edited-sent","name":"Client edited-sent","phone":"typed","is_dirty":1},
      {"id":"sent","name":"Cloud","phone":"cloud","is_dirty":0}])"));
  // The notes follow the order of the rows in the answer, while the query above sorts by id. That
  // is why 'edited-sent' comes first here and second there.
  EXPECT_EQ(notes,
            (std::vector<std::string>{"kept_local clients edited-sent", "kept_local clients edited-clean"}));
}

TEST_F(SyncEngineTest, ADeletedClientStillReferencedStaysHiddenIsNotSentAgainAndGoesWithItsDocuments) {
  add_client("c1");
  // The invoice is live and clean and refers to c1, which is what makes the database refuse the
  // client's removal during the first run.
  must(
      "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at, "
      "updated_at, is_dirty) VALUES ('inv-1', 'u1', 'c1', ?, 'FAC-1', '2026-01-01', 'x', 'x', 0)",
      {kWorkspace});
  must("UPDATE clients SET deleted_at = datetime('now') WHERE id = 'c1'");

  const Outcome first = sync(ok(Json::object()));
  ASSERT_TRUE(first.ok()) << "a refused removal must not stop the run: " << first.error();
  EXPECT_EQ(watermark(), kStamp);
  // The deletion has been delivered, so the row is clean, but it remains with deleted_at set
  // because the invoice still needs it. Left dirty, it would be sent again on each run.
  EXPECT_EQ(rows("SELECT id, is_dirty FROM clients WHERE deleted_at IS NOT NULL"),
            Json::parse(R"([{"id":"c1","is_dirty":0}])"));
  EXPECT_EQ(notes, std::vector<std::string>{"deletion_kept clients c1"});

  ASSERT_TRUE(sync(ok(Json::object())).ok());
  EXPECT_EQ(sent[1]["changes"]["clients"], Json::array());

  // Once the invoice is deleted too, a single run removes both. The client is already clean at
  // this point, so removal has to consider rows marked as deleted whether or not they are dirty.
  must("UPDATE invoices SET deleted_at = datetime('now'), is_dirty = 1 WHERE id = 'inv-1'");
  ASSERT_TRUE(sync(ok(Json::object())).ok());
  EXPECT_EQ(rows("SELECT id FROM clients UNION ALL SELECT id FROM invoices"), Json::array());
}

// Each case: the service's answer and the failure, coded for the page to word; nothing is cleaned and the
// watermark stays.
struct FailureCase {
  const char* name;
  // Transport success, transport error, HTTP status and body, in that order. A request that got no
  // answer at all has false, a message and status 0.
  HttpResult answer;
  // Compared as a whole object, so an additional member fails as much as a missing one.
  nlohmann::json failure;
};

class SyncFailureTest : public SyncEngineTest, public ::testing::WithParamInterface<FailureCase> {};

// A dirty client shows that nothing was cleaned, and the null watermark shows that the next run
// will ask for the same changes again. The last progress being 30, the upload step, proves that
// applying did not begin.
TEST_P(SyncFailureTest, StopsBeforeStoringAnything) {
  add_client("c1");
  EXPECT_EQ(nlohmann::json::parse(store::testing::error_of(sync(GetParam().answer))), GetParam().failure);
  EXPECT_TRUE(watermark().is_null());
  EXPECT_EQ(rows("SELECT is_dirty FROM clients"), Json::parse(R"([{"is_dirty":1}])"));
  EXPECT_EQ(progress.back().first, 30);
}

// The long page tests where the text is cut: 299 times 'x' and one 'é' make 300 characters but 301
// bytes in UTF-8, so the limit counts characters and does not split one. An ellipsis marks the
// cut. Brackets nested 70 deep pass the limit of 64. Status 401 has a code of its own and drops
// the body, while 403 is an ordinary server error that keeps it. A 200 answer still fails when it
// is not JSON or lacks `serverChanges`.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncFailureTest,
    ::testing::Values(
        FailureCase{"Unreachable",
                    {false, "Could not connect: Connection refused", 0, ""},
                    {{"code", "fetch_failed"},
                     {"text", "Could not connect: Connection refused"},
                     {"endpoint", "http://cloud.test/api/sync"}}},
        FailureCase{"ServerError",
                    {true, "", 500, "database is on fire"},
                    {{"code", "server_error"}, {"text", "database is on fire"}}},
        FailureCase{"LongErrorPageCutOnACharacter",
                    {true, "", 502, std::string(299, 'x') + "éé" + std::string(6 << 20, 'y')},
                    {{"code", "server_error"}, {"text", std::string(299, 'x') + "é…"}}},
        FailureCase{"Redirect", {true, "", 302, ""}, {{"code", "redirect"}, {"text", ""}, {"status", 302}}},
        FailureCase{"NestedTooDeep",
                    {true, "", 200, std::string(70, '[') + std::string(70, ']')},
                    {{"code", "reply_limits"}, {"text", "nested deeper than 64 levels"}}},
        FailureCase{"Forbidden",
                    {true, "", 403, R"({"error":"not a member"})"},
                    {{"code", "server_error"}, {"text", R"({"error":"not a member"})"}}},
        FailureCase{"Unauthorized", {true, "", 401, "{}"}, {{"code", "session_expired"}, {"text", ""}}},
        FailureCase{"NotJson", {true, "", 200, "<html>"}, {{"code", "not_json"}, {"text", "<html>"}}},
        FailureCase{"NoServerChanges",
                    {true, "", 200, R"({"timestamp":"t"})"},
                    {{"code", "incomplete_reply"}, {"text", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows that cannot be stored are set aside one by one, with their reason; everything else is stored and the
// watermark advances, so no row ever blocks the workspace.
TEST_F(SyncEngineTest, ReceivedRowsThatCannotBeStoredAreListedAndTheRunGoesOn) {
  must("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-2', 'Other', 'x', 'x')");
  add_client("c-local");
  // A client of the other workspace, whose id the answer reuses for a row claiming to be in
  // 'ws-1'. Its content must survive.
  must(
      "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at) "
      "VALUES ('c-other', 'u1', 'ws-2', 'Private', 'p@example.ma', 'x', 'x')");
  // Holds the number that the received 'inv-cloud' also carries, so storing that invoice breaks
  // the unique rule on invoice_number.
  must(
      "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at, "
      "updated_at) VALUES ('inv-local', 'u1', 'c-local', ?, 'FAC-TAKEN', '2026-01-01', 'x', 'x')",
      {kWorkspace});
  const auto received = Json::parse(R"({
      "products":[
        {"id":"p1","workspace_id":"ws-1","sku":"S","designation":"D","base_price_ht":3,"created_at":"t","updated_at":"t"},
        {"id":null,"workspace_id":"ws-1","sku":"S","designation":"No id","base_price_ht":3,"created_at":"t","updated_at":"t"},
        {"id":"p-text-price","workspace_id":"ws-1","sku":"S","designation":"Text price","base_price_ht":"3","created_at":"t","updated_at":"t"},
        {"id":"p-no-name","workspace_id":"ws-1","sku":"S","base_price_ht":3,"created_at":"t","updated_at":"t"},
        {"id":"p-big","workspace_id":"ws-1","sku":"S","designation":"Big","base_price_ht":3,"stock":18446744073709551615,"created_at":"t","updated_at":"t"}],
      "clients":[
        {"id":"c-other","user_id":"u1","workspace_id":"ws-1","name":"Overwritten","email":"x@example.ma","created_at":"t","updated_at":"t"},
        {"id":"c-foreign","user_id":"u1","workspace_id":"ws-2","name":"Foreign","email":"f@example.ma","created_at":"t","updated_at":"t"}],
      "invoices":[{"id":"inv-cloud","user_id":"u1","client_id":"c-local","workspace_id":"ws-1",
        "invoice_number":"FAC-TAKEN","issue_date":"2026-01-01","created_at":"t","updated_at":"t"}]})");
  const Outcome outcome = sync(ok(received));
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  // Eight rows are received. Only 'p1' and 'p-big' can be stored; three products, two clients and
  // one invoice are set aside, which makes 6.
  EXPECT_EQ(reply(outcome)["conflicts"], 6);
  EXPECT_EQ(watermark(), kStamp);
  // The stock of 'p-big' is 18446744073709551615, beyond a signed 64-bit integer. Checking that it
  // is above 1e18 proves that it stayed a large positive number and did not wrap to a negative
  // one. 'p1' has no stock, so its comparison gives null.
  EXPECT_EQ(rows("SELECT id, stock > 1e18 AS big FROM products ORDER BY id"),
            Json::parse(R"([{"id":"p-big","big":1},{"id":"p1","big":null}])"));
  EXPECT_EQ(rows("SELECT name, workspace_id FROM clients WHERE id = 'c-other'"),
            Json::parse(R"([{"name":"Private","workspace_id":"ws-2"}])"));
  EXPECT_EQ(rows("SELECT is_dirty FROM clients WHERE id = 'c-local'"), Json::parse(R"([{"is_dirty":0}])"));
  // An entry has to let a person recognise the row. The label is the name, designation or document
  // number, and falls back to the id when that is missing, as for 'p-no-name'. A row without an id
  // is listed under an empty row_id. `theirs` keeps the received row, which is why its name can be
  // read back for clients.
  EXPECT_EQ(
      rows("SELECT kind, row_id, direction, reason, detail, label, json_extract(theirs, '$.name') AS name "
           "FROM sync_conflicts ORDER BY kind, row_id"),
      Json::parse(R"([
      {"kind":"clients","row_id":"c-foreign","direction":"received","reason":"other_workspace","detail":"{}","label":"Foreign","name":"Foreign"},
      {"kind":"clients","row_id":"c-other","direction":"received","reason":"other_workspace","detail":"{}","label":"Overwritten","name":"Overwritten"},
      {"kind":"invoices","row_id":"inv-cloud","direction":"received","reason":"duplicate","detail":"{\"column\":\"invoice_number\",\"message\":\"UNIQUE constraint failed: invoices.invoice_number\"}","label":"FAC-TAKEN","name":null},
      {"kind":"products","row_id":"","direction":"received","reason":"missing_id","detail":"{}","label":"No id","name":null},
      {"kind":"products","row_id":"p-no-name","direction":"received","reason":"invalid_row","detail":"{\"column\":\"designation\"}","label":"p-no-name","name":null},
      {"kind":"products","row_id":"p-text-price","direction":"received","reason":"invalid_row","detail":"{\"column\":\"base_price_ht\"}","label":"Text price","name":null}])"));

  // A later run that stores the row clears its entry.
  must("UPDATE invoices SET invoice_number = 'FAC-OTHER' WHERE id = 'inv-local'");
  const auto again = Json::parse(R"({"invoices":[{"id":"inv-cloud","user_id":"u1","client_id":"c-local",
      "workspace_id":"ws-1","invoice_number":"FAC-TAKEN","issue_date":"2026-01-01","created_at":"t","updated_at":"t"}]})");
  // One entry of the six is cleared because its row is now stored. The other five remain although
  // this answer does not mention them: an entry is not dropped just because a run was silent about
  // its row.
  ASSERT_EQ(reply(sync(ok(again)))["conflicts"], 5);
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM sync_conflicts WHERE row_id = 'inv-cloud'")[0]["n"], 0);
}

// Three deletions arrive: one for an invoice with a line, one for a client edited here, and one
// for a client this desktop does not have. Only the second is a conflict; the third has nothing to
// remove and passes without an entry.
TEST_F(SyncEngineTest, AReceivedDeletionRemovesTheRowUnlessItIsDirtyHere) {
  add_client("c1", 0);
  add_client("c-edited");
  must(
      "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at, "
      "updated_at) VALUES ('inv-1', 'u1', 'c1', ?, 'FAC-1', '2026-01-01', 'x', 'x')",
      {kWorkspace});
  // The answer does not list this line, so it has to go together with its invoice.
  must(
      "INSERT INTO line_items (id, invoice_id, description, unit_price, created_at, updated_at) "
      "VALUES ('l1', 'inv-1', 'd', 1, 'x', 'x')");
  // Deletions carry just the id, the workspace and deleted_at. They must not be checked for
  // required columns such as the name, or each would be set aside as an invalid row.
  const auto received = Json::parse(R"({
      "invoices":[{"id":"inv-1","workspace_id":"ws-1","deleted_at":"2026-05-01T09:00:00.000Z"}],
      "clients":[{"id":"c-edited","workspace_id":"ws-1","deleted_at":"2026-05-01T09:00:00.000Z"},
                 {"id":"c-never-seen","workspace_id":"ws-1","deleted_at":"2026-05-01T09:00:00.000Z"}]})");
  ASSERT_EQ(
      reply(sync(ok(received),
                 [&] { must("UPDATE clients SET phone = 'typed' WHERE id = 'c-edited'"); }))["conflicts"],
      1);
  EXPECT_EQ(rows("SELECT id FROM invoices UNION ALL SELECT id FROM line_items"), Json::array());
  EXPECT_EQ(rows("SELECT id, phone, is_dirty FROM clients ORDER BY id"),
            Json::parse(
                R"([{"id":"c-edited","phone":"typed","is_dirty":1},{"id":"c1","phone":null,"is_dirty":0}])"));
  // The label "Client c-edited" comes from the local row, because the received deletion has no
  // name to show.
  EXPECT_EQ(rows("SELECT row_id, reason, label FROM sync_conflicts"),
            Json::parse(R"([{"row_id":"c-edited","reason":"deleted_elsewhere","label":"Client c-edited"}])"));
}

// The service refuses this desktop's new invoice: another desktop issued FAC-2026-0001 first, and it comes
// back in the same answer. The invoice takes the next free number and is sent again in the same run.
TEST_F(SyncEngineTest, ADocumentWhoseNumberWasIssuedElsewhereFirstIsRenumberedAndSentAgain) {
  add_client("c1", 0);
  // No last_synced_at, so the service has not accepted this invoice yet and its number may still
  // change.
  must(
      "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at, "
      "updated_at, is_dirty) VALUES ('mine', 'u1', 'c1', ?, 'FAC-2026-0001', '2026-01-01', 'x', 'x', 1)",
      {kWorkspace});
  // The last_synced_at of 't0' is what sets this invoice apart from 'mine': the service has
  // accepted it before, so its number is final even though the row is dirty again.
  must(
      "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at, "
      "updated_at, is_dirty, last_synced_at) VALUES ('accepted', 'u1', 'c1', ?, 'FAC-2025-0007', "
      "'2025-01-01', "
      "'x', 'x', 1, 't0')",
      {kWorkspace});
  int calls = 0;
  auto lease = bridge_.find_pool(store::testing::kDb)->acquire();
  ASSERT_TRUE(lease.ok());
  // The run is set up by hand because sync() gives the same answer to each request and here the
  // second must differ. `progress` and `note` are left unset, so the run also has to work without
  // them.
  SyncRun run;
  run.workspace_id = kWorkspace;
  run.endpoint = "http://cloud.test/api/sync";
  run.now = [] { return std::string("2026-05-01T09:59:59.123Z"); };
  run.post = [&](const std::string& body) -> HttpResult {
    sent.push_back(Json::parse(body));
    // The accepted document's number is refused every time; the new one only the first time.
    Json rejected = {
        {{"kind", "invoices"}, {"id", "accepted"}, {"reason", "number_taken"}, {"number", "FAC-2025-0007"}}};
    // The second answer has a later timestamp and refuses only the accepted invoice, which means
    // that the renumbered one was taken.
    if (++calls > 1) {
      return {true, "", 200,
              Json{{"timestamp", "2026-05-01T10:00:01.000Z"},
                   {"serverChanges", Json::object()},
                   {"rejected", rejected}}
                  .dump()};
    }
    rejected.push_back(
        {{"kind", "invoices"}, {"id", "mine"}, {"reason", "number_taken"}, {"number", "FAC-2026-0001"}});
    // The other desktop's invoices hold 0001 and 0002. They must be stored before a new number is
    // chosen: counting only local rows would give 0002, which is taken as well, while the next
    // free one is 0003.
    Json answer = {{"timestamp", kStamp},
                   {"serverChanges",
                    {{"invoices",
                      {{{"id", "theirs"},
                        {"user_id", "u1"},
                        {"client_id", "c1"},
                        {"workspace_id", kWorkspace},
                        {"invoice_number", "FAC-2026-0001"},
                        {"issue_date", "2026-01-01"},
                        {"created_at", "t"},
                        {"updated_at", "t"}},
                       {{"id", "theirs-2"},
                        {"user_id", "u1"},
                        {"client_id", "c1"},
                        {"workspace_id", kWorkspace},
                        {"invoice_number", "FAC-2026-0002"},
                        {"issue_date", "2026-01-01"},
                        {"created_at", "t"},
                        {"updated_at", "t"}}}}}},
                   {"rejected", rejected}};
    return {true, "", 200, answer.dump()};
  };
  const Outcome outcome = run_sync(lease.value()->handle(), run);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  // The timestamp is that of the second answer, so the watermark covers both requests. The
  // renumbering is reported with the old and the new number, and the one conflict is the accepted
  // invoice.
  EXPECT_EQ(result(outcome), nlohmann::json::parse(R"({"timestamp":"2026-05-01T10:00:01.000Z","conflicts":1,
      "renumbered":[{"kind":"invoices","id":"mine","from":"FAC-2026-0001","to":"FAC-2026-0003"}]})"));
  // Exactly two requests: the second refusal of the accepted invoice must not start a third, since
  // sending it again with the same number cannot succeed.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["changes"]["invoices"].size(), 2u);  // the renumbered one and the refused accepted one
  // 'mine' is clean after its second sending, while 'accepted' keeps its number and its dirty flag
  // because it was refused both times.
  EXPECT_EQ(rows("SELECT id, invoice_number, is_dirty FROM invoices ORDER BY id"), Json::parse(R"([
      {"id":"accepted","invoice_number":"FAC-2025-0007","is_dirty":1},
      {"id":"mine","invoice_number":"FAC-2026-0003","is_dirty":0},
      {"id":"theirs","invoice_number":"FAC-2026-0001","is_dirty":0},
      {"id":"theirs-2","invoice_number":"FAC-2026-0002","is_dirty":0}])"));
  // An accepted number never changes: that refusal is listed instead.
  EXPECT_EQ(rows("SELECT row_id, direction, reason, detail FROM sync_conflicts"),
            Json::parse(R"([{"row_id":"accepted","direction":"sent","reason":"number_taken",
                             "detail":"{\"number\":\"FAC-2025-0007\"}"}])"));
}

// A refusal concerns one row and does not fail the run. The client stays dirty so that the next
// run sends it again, and the list tells the user why it has not arrived.
TEST_F(SyncEngineTest, ARowTheServiceRefusesStaysDirtyAndIsListedUntilDelivered) {
  add_client("c1");
  const Json refusal = {
      {"timestamp", kStamp},
      {"serverChanges", Json::object()},
      {"rejected", {{{"kind", "clients"}, {"id", "c1"}, {"reason", "refused"}, {"message", "no"}}}}};
  ASSERT_EQ(reply(sync({true, "", 200, refusal.dump()}))["conflicts"], 1);
  EXPECT_EQ(rows("SELECT is_dirty FROM clients"), Json::parse(R"([{"is_dirty":1}])"));
  EXPECT_EQ(
      rows("SELECT direction, reason, detail, label FROM sync_conflicts"),
      Json::parse(
          R"([{"direction":"sent","reason":"refused","detail":"{\"message\":\"no\"}","label":"Client c1"}])"));
  // The next answer refuses nothing, so the same client counts as delivered: its entry disappears
  // and its flag is cleared without any edit in between.
  ASSERT_EQ(reply(sync(ok(Json::object())))["conflicts"], 0);
  EXPECT_EQ(rows("SELECT is_dirty FROM clients"), Json::parse(R"([{"is_dirty":0}])"));
}

}  // namespace
}  // namespace zellivant::host
