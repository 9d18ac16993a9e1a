// The one statement API: typed binding and reads, steps and failures as values, and the transaction guard
// that keeps nothing it was not told to commit.
#include "store/statement.h"

#include <gtest/gtest.h>

#include "store/time_stamp.h"
#include "store_test_support.h"

namespace zellivant::store {
namespace {

using testing::open_connection;
using testing::TempDir;

// Gives each test its own database file with one small table, whose constraints supply the
// failures the tests provoke.
class StatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = open_connection(dir_.path() / "statement.db");
    // The helper has already recorded the reason; stopping here keeps the next line from using a
    // null pointer.
    ASSERT_NE(connection_, nullptr);
    ASSERT_TRUE(connection_
                    ->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
                           "amount REAL, data BLOB)")
                    .ok());
  }
  int64_t count() {
    Statement s = must_prepare(db(), "SELECT COUNT(*) FROM t");
    EXPECT_TRUE(has_row(s));
    return s.integer(0);
  }
  sqlite3* db() { return connection_->handle(); }

  // Declared before the connection so that it is destroyed after it: the database is closed before
  // its directory is removed.
  TempDir dir_;
  std::unique_ptr<Connection> connection_;
};

TEST_F(StatementTest, BindsEachTypeAndReadsItBack) {
  Result<Statement> insert = Statement::prepare(*connection_, "INSERT INTO t VALUES (?, ?, ?, ?)");
  ASSERT_TRUE(insert.ok());
  // The explicit length keeps the zero byte and what follows it; without it the string would end
  // after "a".
  const std::string bytes("a\0b", 3);
  ASSERT_TRUE(
      insert.value().bind(1, int64_t{1} << 40).bind(2, "é").bind(3, 2.5).bind_blob(4, bytes).run().ok());
  // The bindings were cleared by run(): a NULL name is refused.
  EXPECT_EQ(insert.value().bind(1, 2).run().error(), "NOT NULL constraint failed: t.name");
  // A null pointer and an empty optional must both be stored as NULL.
  ASSERT_TRUE(insert.value()
                  .bind(1, 2)
                  .bind(2, "b")
                  .bind(3, nullptr)
                  .bind(4, std::optional<std::string>())
                  .run()
                  .ok());

  // Descending order brings the row with id 2^40 first, a value that would not survive a 32-bit
  // path. Columns are read from 0, while parameters are bound from 1.
  Statement rows = must_prepare(db(), "SELECT id, name, amount, data FROM t ORDER BY id DESC");
  ASSERT_TRUE(has_row(rows));
  EXPECT_EQ(rows.integer(0), int64_t{1} << 40);
  EXPECT_EQ(rows.text(1), "é");
  EXPECT_EQ(rows.real(2), 2.5);
  EXPECT_EQ(rows.blob(3), bytes);
  ASSERT_TRUE(has_row(rows));
  EXPECT_TRUE(rows.is_null(2));
  EXPECT_EQ(rows.optional_text(3), std::nullopt);
  // NULL reads as 0.0, so only is_null tells it from a stored zero.
  EXPECT_EQ(rows.real(2), 0.0);
  EXPECT_FALSE(has_row(rows));
}

TEST_F(StatementTest, ABindAfterAStepStartsTheNextExecution) {
  ASSERT_TRUE(connection_->exec("INSERT INTO t (id, name) VALUES (1, 'a'), (2, 'b')").ok());
  Statement find = must_prepare(db(), "SELECT name FROM t WHERE id = ?");
  // Only one row is fetched and the end is not reached, so the statement is still active when the
  // next bind comes.
  ASSERT_TRUE(has_row(find.bind(1, 1)));
  EXPECT_EQ(find.text(0), "a");
  // No reset between: the bind resets the statement, which would otherwise refuse it.
  ASSERT_TRUE(has_row(find.bind(1, 2)));
  EXPECT_EQ(find.text(0), "b");
}

TEST_F(StatementTest, FailuresCarryTheDatabaseTextAndCode) {
  Result<Statement> bad = Statement::prepare(db(), "SELECT nope FROM t");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "no such column: nope");
  EXPECT_EQ(bad.failure().code, SQLITE_ERROR);

  ASSERT_TRUE(connection_->exec("INSERT INTO t (id, name) VALUES (1, 'a')").ok());
  Statement twice = must_prepare(db(), "INSERT INTO t (name) VALUES ('a')");
  const Result<Step> step = twice.step();
  ASSERT_FALSE(step.ok());
  EXPECT_EQ(step.error(), "UNIQUE constraint failed: t.name");
  // This is SQLite's extended code, which tells a unique violation from other constraint failures.
  EXPECT_EQ(step.failure().code, SQLITE_CONSTRAINT_UNIQUE);

  try {
    // Runs the same statement again after its failure; must turns the failure value into an
    // exception that carries the same code.
    must(twice.run());
    FAIL() << "must() let a failure through";
  } catch (const DatabaseError& failure) {
    EXPECT_EQ(failure.failure().code, SQLITE_CONSTRAINT_UNIQUE);
  }
}

TEST_F(StatementTest, ATransactionKeepsOnlyWhatItCommitted) {
  {
    Result<Transaction> dropped = Transaction::begin(db());
    ASSERT_TRUE(dropped.ok());
    ASSERT_TRUE(connection_->exec("INSERT INTO t (name) VALUES ('dropped')").ok());
  }
  // The count uses the same connection, which would see its own uncommitted row, so zero means the
  // row was really rolled back when the scope ended.
  EXPECT_EQ(count(), 0);
  // SQLite reports autocommit as nonzero only while no transaction is open.
  EXPECT_NE(sqlite3_get_autocommit(db()), 0) << "the dropped transaction is still open";
  {
    Result<Transaction> kept = Transaction::begin(db(), Transaction::Lock::kDeferred);
    ASSERT_TRUE(kept.ok());
    ASSERT_TRUE(connection_->exec("INSERT INTO t (name) VALUES ('kept')").ok());
    ASSERT_TRUE(kept.value().commit().ok());
  }
  EXPECT_EQ(count(), 1);
  // One at a time on a connection: a second BEGIN inside the first is a failure, as a value.
  Result<Transaction> outer = Transaction::begin(db());
  ASSERT_TRUE(outer.ok());
  EXPECT_FALSE(Transaction::begin(db()).ok());
}

TEST(TimeStamp, WritesUtcWithMilliseconds) {
  EXPECT_EQ(iso_time(0), "1970-01-01T00:00:00.000Z");
  // The input is in milliseconds, so its last three digits become the fraction .250.
  EXPECT_EQ(iso_time(1'772'357'400'250), "2026-03-01T09:30:00.250Z");
  // The clock decides the text, so only its fixed length is checked.
  EXPECT_EQ(iso_now().size(), 24u);
}

}  // namespace
}  // namespace zellivant::store
