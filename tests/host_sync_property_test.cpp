// Three desktops and the cloud service's own store, through a link that drops requests, loses replies after
// the service acted on them, delivers requests twice and reorders the rows of replies. The desktops create,
// edit (the same and different columns) and delete clients, issue invoices offline with the numbers their
// own file suggests and replace their lines; one of them also works in a second workspace of its file.
// Once the link behaves and the listed conflicts are answered, quiet runs must leave every desktop equal to
// the service, with numbers unique per workspace and no edit of a column lost that only one desktop made.

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cloud/cloud_store.h"
#include "host/conflict_resolution.h"
#include "host/sync_engine.h"
#include "store/connection_pool.h"
#include "store/time_stamp.h"
#include "store_test_support.h"

namespace zellivant::host {
namespace {

using store::testing::kDb;
using store::testing::TempDir;
using Json = nlohmann::json;

constexpr const char* kShared = "ws-shared";
constexpr const char* kSecond = "ws-second";
constexpr int kDesktops = 3;

enum class Fault { kNone, kDropRequest, kDropReply, kDuplicate, kReorder };

// "id: here ≠ there" for every row that is not the same on both sides.
std::vector<std::string> differences(const std::map<std::string, Json>& here,
                                     const std::map<std::string, Json>& there) {
  std::vector<std::string> found;
  std::set<std::string> ids;
  for (const auto& [id, row] : here) ids.insert(id);
  for (const auto& [id, row] : there) ids.insert(id);
  for (const std::string& id : ids) {
    const Json mine = here.contains(id) ? here.at(id) : Json();
    const Json theirs = there.contains(id) ? there.at(id) : Json();
    if (mine != theirs) found.push_back(id + ": " + mine.dump() + " != " + theirs.dump());
  }
  return found;
}

// One desktop: its own database file.
struct Desktop {
  explicit Desktop(const std::filesystem::path& dir) : bridge(dir) {
    bridge.register_migrations(kDb, store::builtin_migrations());
    EXPECT_TRUE(bridge.load({{"db", kDb}}).ok());
  }

  void must(const std::string& sql, Json values = Json::array()) {
    const Outcome outcome = bridge.execute({{"db", kDb}, {"query", sql}, {"values", std::move(values)}});
    ASSERT_TRUE(outcome.ok()) << sql << ": " << outcome.error();
  }
  Json rows(const std::string& sql, Json values = Json::array()) {
    const Outcome outcome = bridge.select({{"db", kDb}, {"query", sql}, {"values", std::move(values)}});
    EXPECT_TRUE(outcome.ok()) << sql << ": " << outcome.error();
    return store::testing::records(outcome);
  }

  store::SqlBridge bridge;
  std::vector<std::string> workspaces;
};

class SyncPropertyTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    auto opened = cloud::CloudStore::open(temp_.path() / "cloud" / "cloud.db");
    ASSERT_TRUE(opened.ok()) << opened.error();
    cloud_ = std::move(opened).value();
    account_ = cloud_->create_account("Owner", "owner@example.ma", false).id;
    cloud_->create_workspace({{"id", kShared}, {"name", "Atlas"}}, {{account_, "OWNER"}});
    cloud_->create_workspace({{"id", kSecond}, {"name", "Rif"}}, {{account_, "OWNER"}});
    for (int d = 0; d < kDesktops; ++d) {
      desktops_.push_back(std::make_unique<Desktop>(temp_.path() / ("desktop-" + std::to_string(d))));
      Desktop& desktop = *desktops_.back();
      desktop.must(
          "INSERT INTO users (id, name, email, created_at, updated_at) VALUES (?, 'Owner', ?, 'x', 'x')",
          {account_, "owner@example.ma"});
      desktop.workspaces = {kShared};
      if (d == 0) desktop.workspaces.emplace_back(kSecond);
      for (const std::string& workspace : desktop.workspaces) {
        desktop.must("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES (?, ?, 'x', 'x')",
                     {workspace, workspace});
      }
    }
  }

  Outcome run(Desktop& desktop, const std::string& workspace, Fault fault,
              const std::function<void()>& during) {
    auto lease = desktop.bridge.find_pool(kDb)->acquire();
    if (!lease.ok()) return Outcome::failure(lease.failure());
    SyncRun sync;
    sync.workspace_id = workspace;
    sync.endpoint = "http://127.0.0.1/api/sync";
    sync.now = store::iso_now;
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

  // One thing a person does at one desktop, as the screens write it.
  void act(int d) {
    Desktop& desktop = *desktops_[d];
    const std::string workspace =
        desktop.workspaces[pick(0, static_cast<int>(desktop.workspaces.size()) - 1)];
    const Json clients = desktop.rows(
        "SELECT id FROM clients WHERE workspace_id = ? AND deleted_at IS NULL AND id LIKE 'client-%' ORDER "
        "BY id",
        {workspace});
    const int choice = pick(0, 9);
    if (choice <= 1 || clients.empty()) {
      const std::string id = "client-" + std::to_string(d) + "-" + std::to_string(++made_);
      desktop.must(
          "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at, is_dirty) "
          "VALUES (?, ?, ?, ?, ?, datetime('now'), datetime('now'), 1)",
          {id, account_, workspace, "Client " + id, id + "@example.ma"});
      owner_[id] = d;
      return;
    }
    const std::string client = clients[pick(0, static_cast<int>(clients.size()) - 1)]["id"];
    if (choice <= 5) {
      // Phone and address: some edits touch the same column as another desktop's, most do not.
      const std::string column = pick(0, 1) == 0 ? "phone" : "address";
      const std::string value = column + "-" + std::to_string(d) + "-" + std::to_string(++made_);
      desktop.must(
          "UPDATE clients SET " + column + " = ?, updated_at = datetime('now'), is_dirty = 1 WHERE id = ?",
          {value, client});
      writes_[{client, column}][d] = value;
    } else if (choice <= 8) {
      issue_invoice(desktop, d, workspace, client);
    } else if (owner_[client] == d &&
               desktop.rows("SELECT 1 FROM invoices WHERE client_id = ?", {client}).empty()) {
      desktop.must("UPDATE clients SET deleted_at = datetime('now'), is_dirty = 1 WHERE id = ?", {client});
      deleted_.insert(client);
    }
  }

  // A new invoice with the number the file suggests, or new lines for one of this desktop's own invoices.
  void issue_invoice(Desktop& desktop, int d, const std::string& workspace, const std::string& client) {
    const Json own = desktop.rows(
        "SELECT id FROM invoices WHERE workspace_id = ? AND deleted_at IS NULL AND id LIKE ? ORDER BY id",
        {workspace, "inv-" + std::to_string(d) + "-%"});
    std::string invoice;
    if (!own.empty() && pick(0, 1) == 0) {
      invoice = own[pick(0, static_cast<int>(own.size()) - 1)]["id"];
      desktop.must("UPDATE line_items SET deleted_at = datetime('now'), is_dirty = 1 WHERE invoice_id = ?",
                   {invoice});
    } else {
      // The second workspace's documents have their own prefix: the file holds each number once.
      const std::string prefix = workspace == kShared ? "FAC-2026-" : "DEV-2026-";
      const Json highest = desktop.rows(
          "SELECT COALESCE(MAX(CAST(substr(invoice_number, 10) AS INTEGER)), 0) AS n FROM invoices "
          "WHERE substr(invoice_number, 1, 9) = ?",
          {prefix});
      char number[32];
      std::snprintf(number, sizeof number, "%s%04d", prefix.c_str(), highest[0]["n"].get<int>() + 1);
      invoice = "inv-" + std::to_string(d) + "-" + std::to_string(++made_);
      desktop.must(
          "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, total, "
          "created_at, updated_at, is_dirty) VALUES (?, ?, ?, ?, ?, '2026-03-01', 0, datetime('now'), "
          "datetime('now'), 1)",
          {invoice, account_, client, workspace, std::string(number)});
    }
    double total = 0;
    for (int line = pick(1, 3); line > 0; --line) {
      const double amount = pick(1, 500);
      total += amount;
      desktop.must(
          "INSERT INTO line_items (id, invoice_id, description, unit_price, amount, created_at, updated_at, "
          "is_dirty) VALUES (?, ?, 'item', ?, ?, datetime('now'), datetime('now'), 1)",
          {"line-" + std::to_string(++made_), invoice, amount, amount});
    }
    desktop.must("UPDATE invoices SET total = ?, is_dirty = 1 WHERE id = ?", {total, invoice});
  }

  // Every listed conflict answered with the service's version, as a user going through the list would.
  void take_theirs_everywhere() {
    for (auto& desktop : desktops_) {
      auto lease = desktop->bridge.find_pool(kDb)->acquire();
      ASSERT_TRUE(lease.ok());
      for (const auto& entry : desktop->rows("SELECT id, reason FROM sync_conflicts")) {
        // A refusal has no service version to take; sending it again is the answer.
        const std::string action =
            entry["reason"] == "edited_on_both" || entry["reason"] == "deleted_elsewhere" ? "theirs"
                                                                                          : "retry";
        const Status done = resolve_conflict(lease.value()->handle(), entry["id"], action, store::iso_now());
        EXPECT_TRUE(done.ok()) << done.error();
      }
    }
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  TempDir temp_;
  std::unique_ptr<cloud::CloudStore> cloud_;
  std::string account_;
  std::vector<std::unique_ptr<Desktop>> desktops_;
  std::mt19937 random_;
  int made_ = 0;
  std::map<std::string, int> owner_;
  std::set<std::string> deleted_;
  // (client, column) → the last value each desktop wrote there.
  std::map<std::pair<std::string, std::string>, std::map<int, std::string>> writes_;
};

TEST_P(SyncPropertyTest, AfterTheFaultsStopQuietRunsConvergeWithoutLosingAnEditOrANumber) {
  random_.seed(GetParam());
  // Answers in pages of a few rows on some seeds, so that runs also go through long answers.
  if (GetParam() % 2 == 0) cloud_->set_page_bytes(3000);
  int failed_runs = 0;
  for (int step = 0; step < 60; ++step) {
    for (int d = 0; d < kDesktops; ++d) {
      for (int i = pick(0, 2); i > 0; --i) act(d);
    }
    const int d = pick(0, kDesktops - 1);
    Desktop& desktop = *desktops_[d];
    const std::string workspace =
        desktop.workspaces[pick(0, static_cast<int>(desktop.workspaces.size()) - 1)];
    const auto fault = static_cast<Fault>(pick(0, 4));
    const Outcome outcome = run(desktop, workspace, fault, [&] {
      if (pick(0, 2) == 0) act(d);
    });
    // Only the link's own faults may fail a run.
    if (!outcome.ok()) {
      ++failed_runs;
      EXPECT_TRUE(fault == Fault::kDropRequest || fault == Fault::kDropReply) << outcome.error();
    }
  }

  auto quiet_runs = [&] {
    for (int round = 0; round < 3; ++round) {
      for (auto& desktop : desktops_) {
        for (const std::string& workspace : desktop->workspaces) {
          const Outcome outcome = run(*desktop, workspace, Fault::kNone, nullptr);
          ASSERT_TRUE(outcome.ok()) << outcome.error();
        }
      }
    }
  };
  quiet_runs();
  take_theirs_everywhere();
  quiet_runs();

  for (const char* workspace : {kShared, kSecond}) {
    SCOPED_TRACE(workspace);
    std::map<std::string, Json> service_clients, service_invoices, service_lines;
    for (const auto& row : cloud_->live_rows(workspace, "clients"))
      service_clients[row["id"]] = {row["name"], row["phone"], row["address"]};
    std::set<std::string> numbers;
    for (const auto& row : cloud_->live_rows(workspace, "invoices")) {
      service_invoices[row["id"]] = {row["invoice_number"], row["total"]};
      EXPECT_TRUE(numbers.insert(row["invoice_number"]).second) << "issued twice: " << row["invoice_number"];
    }
    for (const auto& row : cloud_->live_rows(workspace, "lineItems")) {
      if (service_invoices.contains(row["invoice_id"]))
        service_lines[row["id"]] = {row["invoice_id"], row["amount"]};
    }
    for (int d = 0; d < kDesktops; ++d) {
      Desktop& desktop = *desktops_[d];
      if (std::find(desktop.workspaces.begin(), desktop.workspaces.end(), workspace) ==
          desktop.workspaces.end())
        continue;
      SCOPED_TRACE("desktop " + std::to_string(d));
      std::map<std::string, Json> clients, invoices, lines;
      for (const auto& row : desktop.rows(
               "SELECT id, name, phone, address FROM clients WHERE workspace_id = ? AND deleted_at IS NULL "
               "AND id LIKE 'client-%' AND name <> 'Unknown Client'",
               {workspace}))
        clients[row["id"]] = {row["name"], row["phone"], row["address"]};
      for (const auto& row : desktop.rows(
               "SELECT id, invoice_number, total FROM invoices WHERE workspace_id = ? AND deleted_at IS NULL",
               {workspace}))
        invoices[row["id"]] = {row["invoice_number"], row["total"]};
      for (const auto& row : desktop.rows(
               "SELECT l.id, l.invoice_id, l.amount FROM line_items l JOIN invoices i ON i.id = l.invoice_id "
               "WHERE i.workspace_id = ? AND l.deleted_at IS NULL",
               {workspace}))
        lines[row["id"]] = {row["invoice_id"], row["amount"]};
      EXPECT_EQ(differences(clients, service_clients), std::vector<std::string>());
      EXPECT_EQ(differences(invoices, service_invoices), std::vector<std::string>());
      EXPECT_EQ(differences(lines, service_lines), std::vector<std::string>());
      EXPECT_EQ(desktop.rows("SELECT COUNT(*) AS n FROM sync_conflicts")[0]["n"], 0);
      // Deleted clients that documents still name stay hidden, clean.
      EXPECT_EQ(desktop.rows("SELECT COUNT(*) AS n FROM clients WHERE is_dirty = 1")[0]["n"], 0);
      // Each document's lines add up to its total.
      EXPECT_EQ(desktop.rows("SELECT i.id FROM invoices i WHERE i.workspace_id = ? AND abs(i.total - (SELECT "
                             "COALESCE(SUM(amount), 0) FROM line_items WHERE invoice_id = i.id)) > 0.001",
                             {workspace}),
                Json::array());
    }
    // A column only one desktop wrote keeps that desktop's last value; one several wrote keeps one of theirs.
    for (const auto& [key, by_desktop] : writes_) {
      const auto& [client, column] = key;
      if (!service_clients.contains(client)) continue;
      const Json& kept = service_clients[client][column == "phone" ? 1 : 2];
      std::set<std::string> candidates;
      for (const auto& [d, value] : by_desktop) candidates.insert(value);
      EXPECT_TRUE(kept.is_string() && candidates.contains(kept.get<std::string>()))
          << client << "." << column << " holds " << kept.dump();
      if (by_desktop.size() == 1) {
        EXPECT_EQ(kept, by_desktop.begin()->second) << client << "." << column;
      }
    }
  }
  // A deleted client is gone from the desktop that deleted it (a document of another desktop that names it
  // brings back only a placeholder).
  for (const std::string& client : deleted_) {
    EXPECT_EQ(desktops_[owner_[client]]->rows(
                  "SELECT 1 FROM clients WHERE id = ? AND deleted_at IS NULL AND name <> 'Unknown Client'",
                  {client}),
              Json::array())
        << client;
  }
  EXPECT_LT(failed_runs, 60);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SyncPropertyTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace zellivant::host
