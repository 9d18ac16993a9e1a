/*
 * Drives the SQL bridge with JSON arguments and checks its JSON replies and exact error texts
 * against a SQLite file in a temporary directory. Tests on the fixture start after its set-up has
 * registered the built-in migrations and loaded the main database, while the two that study the
 * first load itself build their own bridge. Within the fixture, run and query return the raw
 * outcome, must insists on success, and rows turns a select's reply into one object per row. Tests
 * of refused calls also read the tables again where a partial effect could have been left behind.
 */
#include "store/sql_bridge.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "store_test_support.h"

namespace zellivant::store {
namespace {

using nlohmann::json;
using testing::BridgeTest;
using testing::error_of;
using testing::Json;
using testing::kDb;
using testing::records;
using testing::reply;
using testing::TempDir;

using SqlBridgeTest = BridgeTest;

// The fixture's load has already done the work. Neither level of the configuration directory
// existed before it, so the file can only be there if the load created both.
TEST_F(SqlBridgeTest, FirstLoadCreatesDirectoryFileAndMigratedSchema) {
  EXPECT_TRUE(std::filesystem::is_regular_file(config_dir_ / "local_erp.db"));
  // A missing table would fail the select and be recorded by the helper, so an empty array means
  // the table exists and holds no rows.
  EXPECT_EQ(rows("SELECT * FROM invoices"), Json::array());
  EXPECT_EQ(rows("SELECT count(*) AS n FROM migration_ledger WHERE success"),
            Json::array({{{"n", builtin_migrations().size()}}}));
  // The reply of a load is the URL itself.
  EXPECT_EQ(bridge_.load({{"db", kDb}}).json(), R"("sqlite:local_erp.db")");
}

// Removing a ledger row makes version 4 look unapplied, which is bait for any load that compares
// the ledger with the registered list.
TEST_F(SqlBridgeTest, LaterLoadsInTheProcessApplyNothing) {
  must("DELETE FROM migration_ledger WHERE version = 4");
  // Migration 4 would fail now (its columns exist); a later load must not even look.
  ASSERT_TRUE(bridge_.load({{"db", kDb}}).ok());
  // The count stays one short of the list. A load that ran migrations again would have failed or
  // put the row back.
  EXPECT_EQ(rows("SELECT count(*) AS n FROM migration_ledger"),
            Json::array({{{"n", builtin_migrations().size() - 1}}}));
}

TEST(SqlBridgeLoad, FailedMigrationFailsEveryLoadUntilFixed) {
  TempDir temp;
  SqlBridge bridge(temp.path());
  // The second migration succeeds in its first statement and fails in its second, so a load that
  // kept half of it would leave a row in t.
  std::vector<Migration> list = {
      {1, "one", "CREATE TABLE t (a);"},
      {2, "two", "INSERT INTO t VALUES (1); INSERT INTO missing VALUES (1);"},
  };
  bridge.register_migrations(kDb, list);
  // The second attempt must give the same error as the first. "table t already exists" would mean
  // that migration 1 had been left in place without being recorded.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(error_of(bridge.load({{"db", kDb}})), "no such table: missing") << attempt;
  }
  // A failed load does not count as loaded, so even a query that needs no table is refused.
  EXPECT_EQ(error_of(bridge.select({{"db", kDb}, {"query", "SELECT 1"}, {"values", json::array()}})),
            "database sqlite:local_erp.db not loaded");

  // Once the cause is gone (a fixed build registers a fixed list), the load succeeds.
  list[1].sql = "INSERT INTO t VALUES (1);";
  // Registering the same URL again puts the new list in force; with the old one still there, the
  // load would fail as before.
  bridge.register_migrations(kDb, list);
  ASSERT_TRUE(bridge.load({{"db", kDb}}).ok());
  // One row proves the rollback: had the two failed attempts kept their first insert, this would
  // return three.
  EXPECT_EQ(records(bridge.select({{"db", kDb}, {"query", "SELECT a FROM t"}, {"values", json::array()}})),
            Json::parse(R"([{"a":1}])"));
}

TEST_F(SqlBridgeTest, RejectsBadUrlsAndMalformedArguments) {
  const json values = json::array();
  // A pointer to member lets one loop call every command, since they share a signature. Each case
  // must fail with exactly the given text.
  struct Case {
    Outcome (SqlBridge::*command)(const json&);
    json args;
    std::string error;
  };
  // The cases also fix which check speaks first: a numeric db is reported although values is
  // absent too. In the transaction case the faulty statement is named by its index from zero, and
  // the valid DELETE before it must not have run, so arguments are checked for the whole list
  // before anything takes effect.
  const Case cases[] = {
      {&SqlBridge::load, {{"db", "postgres://x"}}, "invalid connection url: postgres://x"},
      {&SqlBridge::load, {{"db", "sqlite:../outside.db"}}, "invalid connection url: sqlite:../outside.db"},
      {&SqlBridge::load,
       {{"db", "sqlite:/tmp/outside.db"}},
       "invalid connection url: sqlite:/tmp/outside.db"},
      {&SqlBridge::load, {{"db", "sqlite:"}}, "invalid connection url: sqlite:"},
      {&SqlBridge::load, json::object(), "missing argument: db"},
      {&SqlBridge::execute,
       {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}, {"values", values}},
       "database sqlite:other.db not loaded"},
      {&SqlBridge::execute, json::array(), "arguments must be a JSON object"},
      {&SqlBridge::execute, {{"query", "SELECT 1"}, {"values", values}}, "missing argument: db"},
      {&SqlBridge::execute, {{"db", 3}, {"query", "SELECT 1"}}, "argument db must be a string"},
      {&SqlBridge::select,
       {{"db", kDb}, {"query", 7}, {"values", values}},
       "argument query must be a string"},
      {&SqlBridge::execute,
       {{"db", kDb}, {"query", "DELETE FROM users"}, {"values", "x"}},
       "argument values must be an array"},
      {&SqlBridge::transaction, {{"db", kDb}, {"statements", "x"}}, "argument statements must be an array"},
      {&SqlBridge::transaction,
       {{"db", kDb},
        {"statements", {{{"query", "DELETE FROM users"}}, {{"query", "SELECT 1"}, {"values", 1}}}}},
       "statements[1]: argument values must be an array"},
      {&SqlBridge::close, {{"db", "sqlite:other.db"}}, "database sqlite:other.db not loaded"},
  };
  // Gives the DELETE statements in the table something to destroy; on an empty users table a
  // wrongly executed one would go unnoticed.
  must("INSERT INTO users (id, email, created_at, updated_at) VALUES ('u', 'u@x', 'n', 'n')");
  for (const Case& c : cases) {
    EXPECT_EQ(error_of((bridge_.*c.command)(c.args)), c.error) << c.args.dump();
  }
  EXPECT_EQ(rows("SELECT id FROM users"), Json::parse(R"([{"id":"u"}])")) << "a rejected call had an effect";
  // This is where "../outside.db" would land when resolved against the configuration directory,
  // which sits one level below "config".
  EXPECT_FALSE(std::filesystem::exists(temp_.path() / "config" / "outside.db"));
}

TEST_F(SqlBridgeTest, BindsAndDecodesValues) {
  must("CREATE TABLE t (txt TEXT, num INTEGER, real_num REAL, flag BOOLEAN, data BLOB, untyped)");
  struct Case {
    const char* column;
    json value;        // bound into `column`
    const char* read;  // the column as the page reads it back
    const char* type;  // typeof() of the stored value
  };
  // The results follow from numbers being bound as REAL and then converted by the column's
  // affinity. So 5 becomes the text "5.0" in a TEXT column, the integer 5 in an INTEGER one, and
  // stays real in the untyped one, where it still reads back as 7 without a fraction. The flag
  // column is turned into true or false because of its declared type, though it stores an integer.
  const Case cases[] = {
      {"txt", "héllo", R"("héllo")", "text"},
      {"txt", 5, R"("5.0")", "text"},
      {"txt", 2.5, R"("2.5")", "text"},
      {"txt", true, R"("true")", "text"},
      {"txt", json::parse(R"({"a":[1,"x"]})"), R"("{\"a\":[1,\"x\"]}")", "text"},
      {"txt", nullptr, "null", "null"},
      {"num", 5, "5", "integer"},
      {"num", -9007199254740991LL, "-9007199254740991", "integer"},
      {"num", 2.5, "2.5", "real"},
      {"real_num", 3, "3", "real"},
      {"flag", 1, "true", "integer"},
      {"flag", 0, "false", "integer"},
      {"flag", nullptr, "null", "null"},
      {"untyped", 7, "7", "real"},
      {"untyped", "7", R"("7")", "text"},
  };
  for (const Case& c : cases) {
    // Emptying the table first makes row 0 below the one just inserted.
    must("DELETE FROM t");
    const std::string column = c.column;
    must("INSERT INTO t (" + column + ") VALUES (?)", {c.value});
    const Json row = rows("SELECT " + column + ", typeof(" + column + ") AS type FROM t")[0];
    // Comparing dumped text keeps 1 apart from true and 7 apart from 7.0, which a comparison of
    // JSON values could blur.
    EXPECT_EQ(row[column].dump(), c.read) << column << " <- " << c.value.dump();
    EXPECT_EQ(row["type"], c.type) << column << " <- " << c.value.dump();
  }

  must("DELETE FROM t");
  // A blob comes back as an array of byte numbers, and the byte FF, which is invalid UTF-8, as the
  // replacement character U+FFFD (EF BF BD), so that the reply stays valid JSON.
  must("INSERT INTO t (data, txt) VALUES (X'00FF10', 'bad\xFFutf8')");
  EXPECT_EQ(query("SELECT data, txt FROM t").json(),
            "{\"columns\":[\"data\",\"txt\"],\"rows\":[[[0,255,16],\"bad\xEF\xBF\xBDutf8\"]]}");

  // A flag column holding anything but an integer cannot be read as a flag: the whole select fails.
  must("INSERT INTO t (flag) VALUES ('yes')");
  EXPECT_EQ(error_of(query("SELECT flag FROM t")), "unsupported datatype: BOOLEAN");
}

// These checks use the raw reply text, because the rows helper would rebuild objects and hide how
// names and values were sent.
TEST_F(SqlBridgeTest, RepliesNameTheColumnsOnceAndEachRowAsValuesInColumnOrder) {
  EXPECT_EQ(
      query("SELECT 1 AS zeta, 2.5 AS alpha, 'x' AS \"Mixed Case\" UNION ALL SELECT 2, NULL, 'y'").json(),
      R"({"columns":["zeta","alpha","Mixed Case"],"rows":[[1,2.5,"x"],[2,null,"y"]]})");
  // A repeated name is listed once, with the later column's value, as an object built from it would hold.
  EXPECT_EQ(query("SELECT 1 AS a, 2 AS b, 3 AS a").json(), R"({"columns":["b","a"],"rows":[[2,3]]})");
  // The names come from the statement and not from a first row, so an empty result still lists
  // them.
  EXPECT_EQ(query("SELECT 1 AS a WHERE 0").json(), R"({"columns":["a"],"rows":[]})");
}

TEST_F(SqlBridgeTest, PlaceholdersBindInOrderOfFirstAppearance) {
  // A repeated $1 is a single parameter, so one value serves both uses.
  EXPECT_EQ(rows("SELECT $1 AS code, $1 || '!' AS label", {"P-1"}).dump(),
            R"([{"code":"P-1","label":"P-1!"}])");
  // SQLite treats $1 and $2 as names and numbers them as they appear. Here $2 comes first and
  // takes the first value, "a"; the digits do not choose the position.
  EXPECT_EQ(rows("SELECT $2 AS first, $1 AS second", {"a", "b"}).dump(), R"([{"first":"a","second":"b"}])");
  EXPECT_EQ(rows("SELECT ? AS x, ? AS y", {"a", nullptr}).dump(), R"([{"x":"a","y":null}])");

  struct Case {
    const char* sql;
    json values;
    const char* error;
  };
  // SQLite itself would read an unbound parameter as NULL, so a wrong count has to be refused
  // explicitly, in both directions.
  const Case cases[] = {
      {"SELECT $1, $2", {"a"}, "statement expects 2 values, got 1"},
      {"SELECT ?", {"a", "b"}, "statement expects 1 value, got 2"},
      {"SELECT 1", {1}, "statement expects 0 values, got 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(query(c.sql, c.values)), c.error) << c.sql;
}

TEST_F(SqlBridgeTest, ExactlyOneStatementPerCall) {
  must("CREATE TABLE t (a)");
  EXPECT_EQ(reply(run("INSERT INTO t VALUES (1);  ; -- trailing note\n/* and block */ ;")),
            Json::parse("[1,1]"));
  // The tail is examined before the first statement runs, and it need not even be valid SQL to be
  // refused, as the next case shows.
  EXPECT_EQ(error_of(run("INSERT INTO t VALUES (2); DROP TABLE t")), "query must hold exactly one statement");
  EXPECT_EQ(error_of(run("INSERT INTO t VALUES (3); nonsense")), "query must hold exactly one statement");
  EXPECT_EQ(error_of(run("  -- nothing here")), "query holds no statement");
  // Only the 1 is present; a 2 or 3 would mean that a refused call had run its first statement.
  EXPECT_EQ(rows("SELECT a FROM t"), Json::parse(R"([{"a":1}])"));
  EXPECT_EQ(error_of(query("SELECT * FROM nowhere")), "no such table: nowhere");
}

TEST_F(SqlBridgeTest, ExecuteReportsRowsAffectedAndLastInsertId) {
  must("CREATE TABLE t (a)");
  // The reply is the pair of rows affected and last insert id: three rows, the last with rowid 3.
  EXPECT_EQ(reply(run("INSERT INTO t VALUES (1), (2), (3)")), Json::parse("[3,3]"));
  // Two rows match, and an UPDATE leaves the last insert id at 3.
  EXPECT_EQ(reply(run("UPDATE t SET a = a + 1 WHERE a >= 2")), Json::parse("[2,3]"));
  // A statement that changes nothing does not report an earlier statement's count.
  EXPECT_EQ(reply(run("SELECT * FROM t")), Json::parse("[0,3]"));
}

TEST_F(SqlBridgeTest, ConnectionsAreConfinedAndChecked) {
  // SQLite leaves foreign keys off unless a connection turns them on, so this setting must be made
  // each time one is opened.
  EXPECT_EQ(rows("PRAGMA foreign_keys"), Json::parse(R"([{"foreign_keys":1}])"));
  EXPECT_EQ(rows("PRAGMA journal_mode"), Json::parse(R"([{"journal_mode":"wal"}])"));
  EXPECT_EQ(rows("PRAGMA synchronous"), Json::parse(R"([{"synchronous":1}])"));
  EXPECT_EQ(rows("PRAGMA trusted_schema"), Json::parse(R"([{"trusted_schema":0}])"));
  // With the limit on attached databases at zero, a statement cannot reach another file through
  // ATTACH.
  EXPECT_EQ(error_of(run("ATTACH DATABASE 'elsewhere.db' AS other")), "too many attached databases - max 0");
  // Defensive mode: even with writable_schema asked for on the same connection, the schema stays read-only.
  EXPECT_EQ(error_of(bridge_.transaction(
                {{"db", kDb},
                 {"statements",
                  {{{"query", "PRAGMA writable_schema = ON"}},
                   {{"query", "UPDATE sqlite_schema SET sql = '' WHERE name = 'users'"}}}}})),
            "table sqlite_master may not be modified");
}

TEST_F(SqlBridgeTest, TransactionIsAllOrNothing) {
  must("CREATE TABLE t (a UNIQUE)");
  // Wraps each query as a statement without values, so a case is just a list of SQL texts.
  const auto transaction = [&](std::vector<std::string> queries) {
    json statements = json::array();
    for (const std::string& q : queries) statements.push_back({{"query", q}, {"values", json::array()}});
    return bridge_.transaction({{"db", kDb}, {"statements", statements}});
  };
  EXPECT_EQ(reply(transaction({"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2), (3)"})),
            Json::parse("[[1,1],[2,3]]"));

  struct Case {
    std::vector<std::string> queries;
    const char* error;
  };
  // Each case inserts 4 before it fails. In the last one, a COMMIT that got through would make the
  // 4 permanent before the duplicate 1 failed.
  const Case cases[] = {
      {{"INSERT INTO t VALUES (4)", "INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (5)"},
       "UNIQUE constraint failed: t.a"},
      {{"INSERT INTO t VALUES (4)", "SELECT $1"}, "statement expects 1 value, got 0"},
      // The statements may not end the transaction early and commit the first half.
      {{"INSERT INTO t VALUES (4)", "COMMIT", "INSERT INTO t VALUES (1)"}, "not authorized"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(transaction(c.queries)), c.error) << c.queries[1];
    // Still 1,2,3 means the 4 was rolled back. The second query labels the case because the first
    // is the same in all of them.
    EXPECT_EQ(rows("SELECT group_concat(a) AS a FROM t"), Json::parse(R"([{"a":"1,2,3"}])")) << c.queries[1];
  }
  // The connection that rolled back is healthy for the next caller.
  EXPECT_EQ(reply(transaction({"INSERT INTO t VALUES (4)"})), Json::parse("[[1,4]]"));
}

TEST_F(SqlBridgeTest, CloseForgetsTheDatabase) {
  ASSERT_EQ(bridge_.close({{"db", kDb}}).json(), "true");
  EXPECT_EQ(error_of(query("SELECT 1")), "database sqlite:local_erp.db not loaded");
  ASSERT_TRUE(bridge_.load({{"db", kDb}}).ok());
  // Unlike load, close accepts a missing db, and then forgets the loaded database without being
  // told its name.
  ASSERT_EQ(bridge_.close(json::object()).json(), "true");
  EXPECT_EQ(error_of(query("SELECT 1")), "database sqlite:local_erp.db not loaded");
}

TEST_F(SqlBridgeTest, ConcurrentCallersShareOneBridge) {
  must("CREATE TABLE t (worker INTEGER, n INTEGER)");
  constexpr int kThreads = 8, kRounds = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kThreads; ++w) {
    // The worker number is captured by value because the loop goes on changing w; what is captured
    // by reference outlives the threads, which are joined below.
    threads.emplace_back([&, w] {
      for (int i = 0; i < kRounds; ++i) {
        const Outcome inserted = run("INSERT INTO t VALUES ($1, $2)", {w, i});
        const Outcome counted = query("SELECT count(*) AS n FROM t WHERE worker = ?", {w});
        // A worker counts only its own rows, so after round i it must see i + 1 whatever the
        // others do. That also requires each insert to be visible to the very next select.
        if (!inserted.ok() || !counted.ok() || records(counted)[0]["n"] != i + 1) ++failures;
      }
    });
  }
  // Loads of the same URL meanwhile replace the pool without disturbing callers.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(bridge_.load({{"db", kDb}}).ok());
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // 8 workers times 40 rounds is 320 rows, so no insert was lost or doubled.
  EXPECT_EQ(rows("SELECT count(*) AS n FROM t"), Json::parse(R"([{"n":320}])"));
}

TEST(SqlBridgeLoad, ConcurrentFirstLoadsMigrateOnce) {
  TempDir temp;
  SqlBridge bridge(temp.path());
  bridge.register_migrations(kDb, builtin_migrations());
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      // Each thread selects from a migrated table as soon as its own load returns, so a load that
      // loses the race must not report success before the schema is ready.
      const Outcome loaded = bridge.load({{"db", kDb}});
      const Outcome selected = bridge.select(
          {{"db", kDb}, {"query", "SELECT count(*) AS n FROM workspaces"}, {"values", json::array()}});
      if (!loaded.ok() || !selected.ok()) ++failures;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // One ledger row per migration shows that the four loads together applied the list once.
  EXPECT_EQ(records(bridge.select({{"db", kDb}, {"query", "SELECT count(*) AS n FROM migration_ledger"}})),
            Json::array({{{"n", builtin_migrations().size()}}}));
}

}  // namespace
}  // namespace zellivant::store
