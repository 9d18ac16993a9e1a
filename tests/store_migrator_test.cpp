/*
 * Runs apply_migrations against real database files and checks the outcome through the versions it
 * reports, the migration_ledger rows and the resulting tables. The tests cover a new file, a
 * partly migrated one, ledgers that must be refused, a migration that fails halfway and two
 * migrators racing on one file. Results are compared as text from versions_text, which is a
 * bracketed list of the versions applied in that run or "error: " followed by the message.
 */
#include "store/migrator.h"

#include <thread>

#include <gtest/gtest.h>

#include "store/connection.h"
#include "store_test_support.h"

namespace zellivant::store {
namespace {

using testing::Json;
using testing::TempDir;

// Gives each test its own temporary folder, since gtest builds a new fixture object per test.
// Connections opened through open() within one test share the same test.db.
class MigratorTest : public ::testing::Test {
 protected:
  // Every call makes a separate connection to the same file, which the concurrency test needs.
  // EXPECT_NE records a failure but does not stop, so a null pointer can reach the caller.
  std::unique_ptr<Connection> open() {
    auto connection = testing::open_connection(temp_.path() / "test.db");
    EXPECT_NE(connection, nullptr);
    return connection;
  }

  // One row per ledger entry: version, description, success, checksum length, execution_time.
  std::vector<std::tuple<int64_t, std::string, int, int, int64_t>> ledger(Connection& db) {
    std::vector<std::tuple<int64_t, std::string, int, int, int64_t>> rows;
    Statement stmt =
        testing::prepare_statement(db.handle(),
                                   "SELECT version, description, success, length(checksum), execution_time"
                                   " FROM migration_ledger ORDER BY version");
    // A statement that could not be prepared gives no rows instead of being stepped, so a missing
    // ledger shows up as a size mismatch in the caller.
    while (stmt && sqlite3_step(stmt.get()) == SQLITE_ROW) {
      // The description is copied into a std::string here because SQLite's text pointer is valid
      // only until the next step.
      rows.emplace_back(sqlite3_column_int64(stmt.get(), 0),
                        reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1)),
                        sqlite3_column_int(stmt.get(), 2), sqlite3_column_int(stmt.get(), 3),
                        sqlite3_column_int64(stmt.get(), 4));
    }
    return rows;
  }

  // Returns copies, so a test can alter a migration's text without touching the built-in list.
  // count must not exceed the size of that list.
  std::vector<Migration> first(size_t count) {
    return {builtin_migrations().begin(), builtin_migrations().begin() + static_cast<ptrdiff_t>(count)};
  }

  TempDir temp_;
};

TEST_F(MigratorTest, FreshFileGetsAllWithMeasuredLedgerRows) {
  auto db = open();
  EXPECT_EQ(testing::versions_text(apply_migrations(db->handle(), builtin_migrations())),
            "[1,2,3,4,5,6,7,8,9,10,11,12]");

  const auto rows = ledger(*db);
  // Position i describes version i + 1, so a new migration needs its description at the end here
  // and its number in the list above.
  const char* descriptions[] = {"setup initial tables",
                                "setup commerciaux tables and commission tracking",
                                "update unpaid invoice payment status to pending",
                                "add compliance and contact columns to workspaces",
                                "add document list index",
                                "cover document search in list index",
                                "add sync conflicts",
                                "add sync device",
                                "add search index",
                                "add period and client list indexes",
                                "index client tax numbers",
                                "index the ends of searched texts"};
  // Stops the test on a mismatch, because the loop indexes descriptions by row number.
  ASSERT_EQ(rows.size(), std::size(descriptions));
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [version, description, success, checksum_length, execution_time] = rows[i];
    EXPECT_EQ(version, static_cast<int64_t>(i + 1));
    EXPECT_EQ(description, descriptions[i]);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(checksum_length, 48);
    // Zero would mean that the time was never filled in after the migration ran.
    EXPECT_GT(execution_time, 0);
  }

  // Running again finds everything applied.
  EXPECT_EQ(testing::versions_text(apply_migrations(db->handle(), builtin_migrations())), "[]");
}

// Released migration texts must never change: databases in the field hold these checksums.
TEST_F(MigratorTest, BuiltinTextsKeepTheirReleasedChecksums) {
  const char* released[] = {
      "e3abd86e65f63c9552bb6fe704bc00505f00e7dfb421a429143b7f129b07819ab155576c7c40b4b22f6e30ecd185fa9c",
      "945752bc63118e6ff7398cc7ab2208aa8f26ef2ffc436a980ea9c38a412d8d9aa5b637589127e903809462ceb27aae3f",
      "d31ded480ea9257f1069c82e559e56833cd4c1fb3e605d653f5dc805edf237fee07fc2e2a3776048f319391ad2c65582",
      "078180f44bea4139966552e86b8d30584a2b825a94d6c998ff047196e44f366e8e10e2b6a58a0eddf080c6c56785747d",
      "0fdf7cd3ad9210fe61d318f9c4f84ebf636c72c5eddc6d46c25862e1d875927a5135767b465cfbee6032eec731e4572c",
      "b911eb4ddd4fce348369f0d06615db02e8b6e3dfd548181599c1f0b953c738f1a688ab83f387b97a951a61ecb081c7df",
      "6563119a78decf534b060dc08a89cc2f2cbe4fbb44eef7c59e67dcd6a8ba5b1d1b5ba202c68ce65156c088a4bf9e8fe5",
      "448417aab076e5b60d5a1280db95a5c6294093145dada81b47f20634970b3d7beb71173c5c22ef82c84f6afc282cab54",
      "c2049dc16bc788ea211f96c3874906726ee95ccc7d73f31b88200aee670bec8c33ed40037ea9fabc9b7e94ff285a34ff",
      "7818b59b4f841b257c240e657c2a9f5ca6456edaba982aea783cb4749590a85ad2ab801b4036223a257fc2c8261bcff3",
      "dd648b26b2675e4ead4055cb21e3c715609dde245ce2b21b4c76deda8587d94205e940facc19e6bad67d83847ab0d059",
      "ff610e88543c5f5c912e0517945921fe612ffb1b1b4b1709f0eab2c08a28ea997c512768ded6bb670c0bf6bccc166eb9",
  };
  // A new migration fails here until its checksum is added to the table, and the loop below can
  // then index both lists alike.
  ASSERT_EQ(builtin_migrations().size(), std::size(released));
  for (size_t i = 0; i < std::size(released); ++i) {
    std::string hex;
    // The byte must be unsigned: a signed one above 0x7F would shift to a negative index into
    // kHex. For example 0xe3 gives 14 and 3, written as "e3".
    for (const unsigned char byte : migration_checksum(builtin_migrations()[i].sql)) {
      static constexpr char kHex[] = "0123456789abcdef";
      hex += kHex[byte >> 4];
      hex += kHex[byte & 0xF];
    }
    EXPECT_EQ(hex, released[i]) << "migration " << i + 1;
  }
}

TEST_F(MigratorTest, LedgerHoldingOneAndTwoGetsTheRest) {
  auto db = open();
  // Stops at version 2 so that the rows below are stored under the old schema, as in a database
  // that is upgraded later.
  ASSERT_EQ(testing::versions_text(apply_migrations(db->handle(), first(2))), "[1,2]");
  ASSERT_EQ(testing::error_text(db->exec(
                "INSERT INTO users (id, email, created_at, updated_at) VALUES ('u', 'u@x', 'n', 'n');"
                "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('w', 'W', 'n', 'n');"
                "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)"
                "  VALUES ('c', 'u', 'w', 'C', 'c@x', 'n', 'n');"
                "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date,"
                "  created_at, updated_at, payment_status) VALUES"
                "  ('i1', 'u', 'c', 'w', 'N1', 'd', 'n', 'n', 'UNPAID'),"
                "  ('i2', 'u', 'c', 'w', 'N2', 'd', 'n', 'n', 'PAID');")),
            "");

  // Built from the list instead of written out, so it keeps matching when migrations are added.
  // With twelve of them it reads 3,4 and so on up to 12.
  std::string rest;
  for (size_t i = 2; i < builtin_migrations().size(); ++i) {
    rest += (rest.empty() ? "" : ",") + std::to_string(builtin_migrations()[i].version);
  }
  EXPECT_EQ(testing::versions_text(apply_migrations(db->handle(), builtin_migrations())), "[" + rest + "]");
  EXPECT_EQ(ledger(*db).size(), builtin_migrations().size());
  // Migration 3 must turn UNPAID into PENDING on the existing invoice i1 and leave the PAID one
  // alone, which also shows that rows survive the upgrade.
  Statement stmt =
      testing::prepare_statement(db->handle(), "SELECT group_concat(payment_status) FROM invoices");
  ASSERT_EQ(sqlite3_step(stmt.get()), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)), "PENDING,PAID");
}

TEST_F(MigratorTest, RefusesLedgersItCannotTrust) {
  // Each case first applies every built-in migration, then changes the ledger, the list of the
  // next run or a migration's text, and expects the second run to fail with the given message.
  struct Case {
    const char* name;
    const char* tamper;  // run on the ledger after every built-in migration was applied
    size_t listed;       // how many built-in migrations the next run is given
    const char* modify;  // text appended to migration 3 in that list, or nullptr
    std::string expected;
  };
  const size_t all = builtin_migrations().size();
  // Where several versions are at fault the lowest is named: rows 2 and 3 are both marked failed
  // but the message names 2, and a list ending at 3 leaves 4 to 12 unknown but names 4. In the
  // last case a single added newline is enough to change the checksum.
  const Case cases[] = {
      {"failed row", "UPDATE migration_ledger SET success = 0 WHERE version IN (2, 3)", all, nullptr,
       "migration 2 is partially applied; fix it and remove its row from the migration_ledger table"},
      {"version unknown to this build", "", 3, nullptr,
       "migration 4 was previously applied but is missing in the resolved migrations"},
      {"text changed after release", "", all, "\n",
       "migration 3 was previously applied but has been modified"},
  };
  for (const Case& c : cases) {
    // Each case needs its own file, because a tampered ledger would make the next case fail for
    // the wrong reason.
    TempDir dir;
    auto db = testing::open_connection(dir.path() / "test.db");
    ASSERT_TRUE(apply_migrations(db->handle(), builtin_migrations()).ok()) << c.name;
    ASSERT_EQ(testing::error_text(db->exec(c.tamper)), "") << c.name;
    std::vector<Migration> list = first(c.listed);
    // Index 2 holds version 3, so a case that sets modify must list at least three migrations.
    if (c.modify != nullptr) list[2].sql += c.modify;
    EXPECT_EQ(testing::versions_text(apply_migrations(db->handle(), list)), "error: " + c.expected) << c.name;
  }
}

TEST_F(MigratorTest, FailingMigrationLeavesNeitherChangesNorLedgerRow) {
  auto db = open();
  std::vector<Migration> list = builtin_migrations();
  const int64_t next = list.back().version + 1;
  // The first statement succeeds and the second fails, because an earlier built-in migration
  // already added cnss. This proves that half_done is rolled back along with the failing
  // statement.
  list.push_back(
      {next, "broken", "CREATE TABLE half_done (a); ALTER TABLE workspaces ADD COLUMN cnss TEXT;"});
  // Valid on its own, so its table can be absent only because the run stopped at the failure
  // before it.
  list.push_back({next + 1, "never reached", "CREATE TABLE after_failure (a);"});

  EXPECT_EQ(testing::versions_text(apply_migrations(db->handle(), list)),
            "error: duplicate column name: cnss");
  // The built-in migrations ran in the same call and keep their rows, so a failure undoes only the
  // migration it happened in.
  EXPECT_EQ(ledger(*db).size(), builtin_migrations().size());
  // An error is the expected result here, as selecting from a table that does not exist fails.
  EXPECT_NE(testing::error_text(db->exec("SELECT * FROM half_done")), "");
  EXPECT_NE(testing::error_text(db->exec("SELECT * FROM after_failure")), "");
  // SQLite reports 1 when no transaction is open; a leftover one would keep the connection's later
  // writes from being committed.
  EXPECT_EQ(sqlite3_get_autocommit(db->handle()), 1) << "transaction left open";
}

// Two processes starting together on a fresh file: each migration is applied exactly once.
TEST_F(MigratorTest, ConcurrentMigratorsApplyEachVersionOnce) {
  std::string results[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    // t is captured by value because the loop changes it while the thread may still be starting.
    // Each thread writes only its own slot of results, so no lock is needed, and each opens its
    // own connection so that the two meet only in the database file.
    threads[t] = std::thread([this, t, &results] {
      auto db = open();
      results[t] = testing::versions_text(apply_migrations(db->handle(), builtin_migrations()));
    });
  }
  // The results may be read only after both threads have finished.
  for (auto& thread : threads) thread.join();

  std::vector<int64_t> applied;
  for (const std::string& result : results) {
    // An error text does not start with a bracket, so this stops before the JSON parser is given
    // one.
    ASSERT_EQ(result.rfind("[", 0), 0u) << result;
    for (int64_t version : Json::parse(result)) applied.push_back(version);
  }
  // How the versions are divided between the threads depends on timing: one may apply all of them
  // while the other reports none. Only the merged and sorted list is fixed, and a version applied
  // twice would appear in it twice.
  std::sort(applied.begin(), applied.end());
  std::vector<int64_t> every;
  for (const Migration& migration : builtin_migrations()) every.push_back(migration.version);
  EXPECT_EQ(applied, every);
  EXPECT_EQ(ledger(*open()).size(), every.size());
}

}  // namespace
}  // namespace zellivant::store
