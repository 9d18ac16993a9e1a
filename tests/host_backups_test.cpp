// The restore of a backup through the page's commands, on real files: the chosen copy is checked and the
// current data copied aside on the serial worker, and the database file is not touched until the replace
// on the main thread. A copy the check refuses leaves the current file exactly as it was.

#include "host/backups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/identity.h"
#include "host_test_support.h"
#include "store_test_support.h"

namespace zellivant::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads in binary mode so that comparing two results compares the files byte for byte.
std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each test gets its own config and backup folders and a loaded database holding one client,
// "before". Tests then tell the copy from the current data by which client ids they find.
class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.core().backups().set_folder(folder_);
    ASSERT_TRUE(app_.call("plugin:sql|load", {{"db", identity::kDatabaseUrl}}).ok());
    // The workspace and the user go in first because add_client names both in the rows it inserts.
    execute("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('w', 'Atlas', 'n', 'n')");
    execute("INSERT INTO users (id, email, created_at, updated_at) VALUES ('u', 'u@x', 'n', 'n')");
    add_client("before");
  }

  void execute(const std::string& query) {
    const Outcome done = app_.call("plugin:sql|execute", {{"db", identity::kDatabaseUrl}, {"query", query}});
    ASSERT_TRUE(done.ok()) << done.error();
  }

  void add_client(const std::string& id) {
    execute("INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at) VALUES ('" +
            id + "', 'u', 'w', 'Client', '" + id + "@x', 'n', 'n')");
  }

  // Each row of the reply is an array of columns, so row[0] is the id. The query sorts by id,
  // which lets tests compare with a fixed list.
  json client_ids() {
    const json reply = app_.value_of("plugin:sql|select", {{"db", identity::kDatabaseUrl},
                                                           {"query", "SELECT id FROM clients ORDER BY id"}});
    json ids = json::array();
    for (const json& row : reply.value("rows", json::array())) ids.push_back(row[0]);
    return ids;
  }

  // prepare_restore is given what hold returns for the file, registered for restoring, and not the
  // path itself.
  std::string chosen(const fs::path& copy) {
    return app_.core().chosen_files().hold(copy, FileUse::kRestoreFrom);
  }

  // The database file with its write-ahead log folded in, so that its bytes say what it holds.
  std::string settled_database() {
    EXPECT_TRUE(app_.call("plugin:sql|select",
                          {{"db", identity::kDatabaseUrl}, {"query", "PRAGMA wal_checkpoint(TRUNCATE)"}})
                    .ok());
    return bytes_of(database_);
  }

  // The order of these members matters: folder_, database_ and app_ are built from the directories
  // above them, and app_ is destroyed before those directories.
  store::testing::TempDir config_;
  store::testing::TempDir folder_dir_;
  const fs::path folder_ = folder_dir_.path();
  const fs::path database_ = config_.path() / "local_erp.db";
  testing::CoreUnderTest app_{config_.path()};
};

TEST_F(RestoreTest, ARefusedCopyLeavesTheCurrentFileUntouched) {
  const json copy = app_.value_of("backup_now");
  fs::path damaged = folder_dir_.path() / "damaged.db";
  {
    // The first third is kept and the rest overwritten at the same length: of 9000 bytes, 3000
    // stay and 6000 become 'Z'. The file still starts like a SQLite database, so looking at its
    // header alone would not reveal the damage.
    std::string bytes = bytes_of(folder_ / copy.get<std::string>());
    bytes.replace(bytes.size() / 3, std::string::npos, std::string(bytes.size() - bytes.size() / 3, 'Z'));
    std::ofstream(damaged, std::ios::binary) << bytes;
  }
  fs::path foreign = folder_dir_.path() / "notes.db";
  std::ofstream(foreign) << "not a database at all";
  // Taken after the backup and before the refusals, so any later difference comes from the restore
  // commands.
  const std::string before = settled_database();

  for (const fs::path& refused : {damaged, foreign}) {
    const json answer = app_.value_of("prepare_restore", {{"file", chosen(refused)}});
    EXPECT_EQ(answer.value("refused", ""), "not-a-database") << answer;
    EXPECT_FALSE(answer.contains("ready"));
  }
  // Both preparations were refused, so this call has no readied copy to work with and must fail.
  const Outcome replaced = app_.call("restore_backup");
  EXPECT_FALSE(replaced.ok()) << "nothing was readied, so nothing is replaced";
  EXPECT_EQ(settled_database(), before);
  EXPECT_EQ(client_ids(), json({"before"}));
  EXPECT_FALSE(fs::exists(database_.string() + ".restoring"));
}

TEST_F(RestoreTest, ChecksOnTheWorkerAndReplacesOnlyWhenAsked) {
  const std::string copy = app_.value_of("backup_now").get<std::string>();
  // Added after the backup was made, so this client is in the current data but not in the copy;
  // its presence shows which of the two is in place.
  add_client("after");

  std::optional<Outcome> prepared;
  // send returns without waiting for the reply, which lands in prepared once run_posted_until has
  // run the posted tasks.
  app_.send("prepare_restore", {{"file", chosen(folder_ / copy)}},
            [&prepared](Outcome outcome) { prepared = std::move(outcome); });
  EXPECT_FALSE(prepared.has_value()) << "the check runs off the window's thread";
  EXPECT_TRUE(app_.call("plugin:app|version").ok());
  ASSERT_TRUE(app_.run_posted_until([&prepared] { return prepared.has_value(); }));
  ASSERT_TRUE(prepared->ok()) << prepared->error();
  const json ready = json::parse(prepared->json());
  // The answer names the readied copy by its file name, the same name backup_now returned.
  ASSERT_EQ(ready.value("ready", ""), copy) << ready;
  const std::string safety = ready.value("safetyCopy", "");
  EXPECT_TRUE(fs::exists(folder_ / safety)) << safety;
  // Checked and set aside, but the data are still today's until the replace.
  EXPECT_EQ(client_ids(), json({"after", "before"}));

  const json restored = app_.value_of("restore_backup");
  // The replace reports the safety copy made during preparation, under the same name.
  EXPECT_EQ(restored, (json{{"restored", copy}, {"safetyCopy", safety}}));
  // The database is loaded again before it is read, and the client added after the backup is gone.
  ASSERT_TRUE(app_.call("plugin:sql|load", {{"db", identity::kDatabaseUrl}}).ok());
  EXPECT_EQ(client_ids(), json({"before"}));
  EXPECT_FALSE(fs::exists(database_.string() + ".restoring"));
  EXPECT_FALSE(app_.call("prepare_restore", {{"file", "spent-or-unknown"}}).ok());
}

// The readied copy waits beside the database as a ".restoring" file, and starting a core over the
// same config folder removes it.
TEST_F(RestoreTest, ACopyReadiedButNeverPutInPlaceIsGoneAtTheNextStart) {
  const std::string copy = app_.value_of("backup_now").get<std::string>();
  ASSERT_TRUE(app_.value_of("prepare_restore", {{"file", chosen(folder_ / copy)}}).contains("ready"));
  ASSERT_TRUE(fs::exists(database_.string() + ".restoring"));

  // app_ is still alive here; a second core on the same folder plays the part of the next launch.
  testing::CoreUnderTest next_start{config_.path()};
  EXPECT_FALSE(fs::exists(database_.string() + ".restoring"));
  EXPECT_FALSE(next_start.call("restore_backup").ok()) << "nothing is readied in a new session";
}

}  // namespace
}  // namespace zellivant::host
