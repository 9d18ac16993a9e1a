/*
 * Checks how text is folded and cut into short pieces for searching, and that a migrated database
 * keeps those pieces in step with its rows. Folding comes first: search_trigrams and search_runs
 * cut the folded text, the former into full threes, the latter also into the shorter ends. The
 * SearchIndex tests write rows with plain SQL and read the pieces back by joining search_grams to
 * search_keys. The last three tests apply part of the migrations, add rows, then apply more, to
 * show that rows already present get indexed as well.
 */
#include "store/search_fold.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/connection.h"
#include "store/migrator.h"
#include "store_test_support.h"

namespace zellivant::store {
namespace {

// Folding can lengthen a text, since Œ becomes "oe" and ß becomes "ss". The signs × and ÷ sit
// among the accented letters in Unicode and must still pass unchanged, and Greek keeps its
// capital. In the last broken text the lone C3 byte is kept and folding resumes after it, so the É
// that follows still becomes "e".
TEST(SearchFold, FoldsCaseAndLatinAccents) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"Électricité", "electricite"},
      {"ÉLECTRICITÉ", "electricite"},
      {"électricité", "electricite"},
      {"Œuvre CŒUR Straße Øre Łódź Ærø", "oeuvre coeur strasse ore lodz aero"},
      {"ÀÂÄÇÈÊËÎÏÔÖÙÛÜŸ àâäçèêëîïôöùûüÿ", "aaaceeeiioouuuy aaaceeeiioouuuy"},
      {"SKU-42_%\\", "sku-42_%\\"},
      // Outside the Latin letters: kept as they are.
      {"× ÷ € 😀 الدار البيضاء Ωμέγα", "× ÷ € 😀 الدار البيضاء Ωμέγα"},
      // Not UTF-8: each byte is kept, nothing is read past the end.
      {"a\xC3", "a\xC3"},
      {"\xC3(\xC3\x89\xC9\x80", "\xC3(e\xC9\x80"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fold_for_search(c.text), c.folded) << c.text;
}

// No migration runs here, so search_fold has to come from opening the connection itself.
TEST(SearchFold, IsAFunctionOfEveryConnection) {
  testing::TempDir dir;
  auto opened = Connection::open(dir.path() / "fold.db");
  ASSERT_TRUE(opened.ok());
  sqlite3* db = opened.value()->handle();
  // Both sides of LIKE are folded because SQLite's own LIKE ignores case for ASCII letters alone
  // and would not match É with E. The % signs survive folding and still act as wildcards. NULL
  // stays NULL, and a number is folded as its text.
  auto result =
      Statement::prepare(db,
                         "SELECT search_fold('Électricité Générale') LIKE search_fold('%ELECTRICITE%'),"
                         "       search_fold(NULL) IS NULL, search_fold(12.5)");
  ASSERT_TRUE(result.ok());
  sqlite3_stmt* stmt = result.value().get();
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
  EXPECT_EQ(sqlite3_column_int(stmt, 1), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)), "12.5");
}

// Pieces come in the order of their first appearance, not sorted, and repeats are dropped: "AAAAA"
// has three starting points but gives one "aaa". A text of fewer than three characters gives none.
TEST(SearchTrigrams, AreTheDistinctRunsOfThreeFoldedCharacters) {
  using Grams = std::vector<std::string>;
  const struct {
    const char* text;
    Grams grams;
  } cases[] = {
      {"Café", {"caf", "afe"}},
      {"AAAAA", {"aaa"}},
      {"ab", {}},
      {"", {}},
      // Characters, not bytes: each Arabic letter is two bytes, the emoji four.
      {"الدار", {"الد", "لدا", "دار"}},
      {"a😀bc", {"a😀b", "😀bc"}},
      // A byte that is not UTF-8 counts as one character of its own.
      {"x\xC3yz", {"x\xC3y", "\xC3yz"}},
  };
  for (const auto& c : cases) EXPECT_EQ(search_trigrams(c.text), c.grams) << c.text;
}

TEST(SearchTrigrams, ReachSqlAsOneJsonArrayOverAllArguments) {
  testing::TempDir dir;
  auto db = testing::open_connection(dir.path() / "grams.db");
  ASSERT_NE(db, nullptr);
  // The first text folds to the five characters se"\x and gives three pieces. The third argument
  // gives se" again, which is dropped as a repeat across arguments, and NULL adds nothing. In the
  // second column no piece spans two arguments: 'ABCD' and 'bcd!' give no "cdb".
  Statement statement = testing::prepare_statement(
      db->handle(),
      "SELECT search_trigrams('Sé\"\\x', NULL, 'SE\"'), "
      "       (SELECT group_concat(value, '|') FROM json_each(search_trigrams('ABCD', 'bcd!')))");
  ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
  // The raw string shows the JSON escapes for the quote and the backslash, without which json_each
  // could not read the array.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
               R"(["se\"","e\"\\","\"\\x"])");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1)), "abc|bcd|cd!");
}

// A run starts at each character and is cut short at the end, so a searched text of one to three
// characters is the beginning of some run. Repeats are dropped as in the trigrams. Folding comes
// before cutting: "Œ" is one character but gives "oe" and "e".
TEST(SearchRuns, StartAtEachFoldedCharacterAndStopAtTheTextsEnd) {
  using Runs = std::vector<std::string>;
  const struct {
    const char* text;
    Runs runs;
  } cases[] = {
      {"Café", {"caf", "afe", "fe", "e"}},
      {"AAAAA", {"aaa", "aa", "a"}},
      {"Œ", {"oe", "e"}},
      {"w", {"w"}},
      {"", {}},
      {"الدار", {"الد", "لدا", "دار", "ار", "ر"}},
      {"x\xC3y", {"x\xC3y", "\xC3y", "y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(search_runs(c.text), c.runs) << c.text;
}

// The search index of a migrated file: after every kind of write, each searchable row holds exactly the
// runs of its current texts, and a row removed leaves nothing behind.
class SearchIndex : public ::testing::Test {
 protected:
  // The migrations must come first, since they create the tables. The workspace and user are there
  // because the foreign keys of products, clients and invoices need them. A failed ASSERT here
  // keeps the test body from running.
  void SetUp() override {
    db_ = testing::open_connection(dir_.path() / "index.db");
    ASSERT_NE(db_, nullptr);
    ASSERT_TRUE(apply_migrations(db_->handle(), builtin_migrations()).ok());
    run("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('w', 'Atlas', 'n', 'n');"
        "INSERT INTO users (id, email, created_at, updated_at) VALUES ('u', 'u@x', 'n', 'n');");
  }

  // Takes several statements in one text. ASSERT leaves just this helper, so a test goes on after
  // a failed write and may then report wrong runs as well.
  void run(const std::string& sql) { ASSERT_EQ(testing::error_text(db_->exec(sql.c_str())), "") << sql; }

  // The runs the index holds for `row_id` of `source`, as "abc|bcd|…" in byte order.
  std::string indexed(const char* source, const char* row_id) {
    // The join asks for the same key and the same source, so a gram filed under another source
    // does not count for this row. The inner ORDER BY gives group_concat its order.
    Statement statement = testing::prepare_statement(
        db_->handle(),
        "SELECT group_concat(gram, '|') FROM (SELECT g.gram FROM search_grams g JOIN search_keys k "
        "ON k.key = g.key AND k.source = g.source WHERE k.source = ?1 AND k.row_id = ?2 ORDER BY g.gram)");
    // SQLITE_STATIC makes no copy, so both strings must outlive the statement, which ends with
    // this call.
    sqlite3_bind_text(statement.get(), 1, source, -1, SQLITE_STATIC);
    sqlite3_bind_text(statement.get(), 2, row_id, -1, SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    // group_concat over no rows still returns one row, holding NULL, so a row that is not indexed
    // reads as "".
    return text == nullptr ? "" : text;
  }

  int64_t count(const char* sql) {
    Statement statement = testing::prepare_statement(db_->handle(), sql);
    EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
    return sqlite3_column_int64(statement.get(), 0);
  }

  // Declared before db_, so that the connection is destroyed first and the directory after it.
  testing::TempDir dir_;
  std::unique_ptr<Connection> db_;
};

TEST_F(SearchIndex, FollowsEveryWriteOfProductsClientsAndDocuments) {
  run("INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, created_at, updated_at) "
      "VALUES ('p1', 'w', 'AB-1', 'Thé', 1, 'n', 'n')");
  // 'AB-1' gives ab-, b-1, -1 and 1; 'Thé' gives the, he and e. The two columns are cut
  // separately, so there is no run such as "1th". In byte order "-" comes before digits and digits
  // before letters.
  EXPECT_EQ(indexed("products", "p1"), "-1|1|ab-|b-1|e|he|the");
  // An edit replaces the runs; a soft deletion keeps them (the lists leave such rows out themselves).
  run("UPDATE products SET designation = 'Café', deleted_at = 'n' WHERE id = 'p1'");
  EXPECT_EQ(indexed("products", "p1"), "-1|1|ab-|afe|b-1|caf|e|fe");
  // A row received by synchronisation arrives as an insert or an update of every column.
  run("INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, created_at, updated_at) "
      "VALUES ('p1', 'w', 'XY', 'Sel', 1, 'n', 'n') ON CONFLICT (id) DO UPDATE SET sku = excluded.sku, "
      "designation = excluded.designation");
  EXPECT_EQ(indexed("products", "p1"), "el|l|sel|xy|y");

  run("INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at) "
      "VALUES ('c1', 'u', 'w', 'Épicerie', 'e@x', 'n', 'n')");
  EXPECT_EQ(indexed("clients", "c1"), "cer|e|epi|eri|ice|ie|pic|rie");
  // A changed id has to take the runs along: the old id ends with none. This works here because no
  // invoice refers to the client yet.
  run("UPDATE clients SET id = 'c2' WHERE id = 'c1'");
  EXPECT_EQ(indexed("clients", "c1"), "");
  EXPECT_EQ(indexed("clients", "c2"), "cer|e|epi|eri|ice|ie|pic|rie");
  // A client's tax number is searched too, apart from the name, and its runs follow its edits.
  run("UPDATE clients SET ice = '01234' WHERE id = 'c2'");
  EXPECT_EQ(indexed("client_ices", "c2"), "012|123|234|34|4");
  EXPECT_EQ(indexed("clients", "c2"), "cer|e|epi|eri|ice|ie|pic|rie");
  // Changes both texts in one update, and each source must drop its old runs: 'É012' leaves e01,
  // 012, 12 and 2, with nothing of '01234' beyond the shared 012.
  run("UPDATE clients SET ice = 'É012', name = 'Épi' WHERE id = 'c2'");
  EXPECT_EQ(indexed("client_ices", "c2"), "012|12|2|e01");
  EXPECT_EQ(indexed("clients", "c2"), "epi|i|pi");

  run("INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, livreur_name, "
      "created_at, updated_at) VALUES ('i1', 'u', 'c2', 'w', 'BL-7', 'n', 'Réda', 'n', 'n')");
  EXPECT_EQ(indexed("invoices", "i1"), "-7|7|a|bl-|da|eda|l-7|red");
  // A text set to NULL loses its runs, while those of the invoice number stay.
  run("UPDATE invoices SET livreur_name = NULL WHERE id = 'i1'");
  EXPECT_EQ(indexed("invoices", "i1"), "-7|7|bl-|l-7");

  // Invoices go first, because a client that an invoice refers to can't be deleted.
  run("DELETE FROM invoices; DELETE FROM clients; DELETE FROM products;");
  // Counts both tables directly, since the join in indexed() would hide a gram whose key is gone.
  EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM search_keys) + (SELECT COUNT(*) FROM search_grams)"), 0);
}

TEST(SearchIndexMigration, IndexesTheRowsAFileAlreadyHolds) {
  testing::TempDir dir;
  auto db = testing::open_connection(dir.path() / "older.db");
  ASSERT_NE(db, nullptr);
  // The product is inserted after the first eight migrations, so the ninth has to index a row it
  // finds.
  const std::vector<Migration> before(builtin_migrations().begin(), builtin_migrations().begin() + 8);
  ASSERT_TRUE(apply_migrations(db->handle(), before).ok());
  ASSERT_EQ(
      testing::error_text(db->exec(
          "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('w', 'Atlas', 'n', 'n');"
          "INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, created_at, updated_at)"
          " VALUES ('p1', 'w', 'ÉTÉ', 'x', 1, 'n', 'n');")),
      "");
  // Cut after the ninth rather than run to the end, so that later migrations can't do its work.
  // The eight already applied are skipped, hence "[9]".
  const std::vector<Migration> with_index(builtin_migrations().begin(), builtin_migrations().begin() + 9);
  ASSERT_EQ(testing::versions_text(apply_migrations(db->handle(), with_index)), "[9]");
  Statement statement = testing::prepare_statement(
      db->handle(), "SELECT group_concat(g.gram) FROM search_grams g JOIN search_keys k USING (key)");
  ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
  // At this stage just full threes are stored: 'ÉTÉ' gives "ete" without "te" or "e", and 'x' is
  // too short to give anything.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)), "ete");
}

TEST(SearchIndexMigration, AddsTheTaxNumbersOfTheClientsAFileAlreadyHolds) {
  testing::TempDir dir;
  auto db = testing::open_connection(dir.path() / "older.db");
  ASSERT_NE(db, nullptr);
  const std::vector<Migration> before(builtin_migrations().begin(), builtin_migrations().begin() + 10);
  ASSERT_TRUE(apply_migrations(db->handle(), before).ok());
  ASSERT_EQ(testing::error_text(db->exec(
                "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('w', 'Atlas', 'n', 'n');"
                "INSERT INTO users (id, email, created_at, updated_at) VALUES ('u', 'u@x', 'n', 'n');"
                "INSERT INTO clients (id, user_id, workspace_id, name, email, ice, created_at, updated_at)"
                " VALUES ('c1', 'u', 'w', 'Sel', 'e@x', '9012', 'n', 'n');")),
            "");
  // Stops at the eleventh for the same reason. '9012' then gives 901 and 012 under client_ices,
  // still without shorter ends, next to the client's name under its own source.
  const std::vector<Migration> with_tax_numbers(builtin_migrations().begin(),
                                                builtin_migrations().begin() + 11);
  ASSERT_EQ(testing::versions_text(apply_migrations(db->handle(), with_tax_numbers)), "[11]");
  Statement statement = testing::prepare_statement(
      db->handle(),
      "SELECT group_concat(source || ':' || gram, '|') FROM (SELECT g.source, g.gram FROM search_grams g "
      "JOIN search_keys k ON k.key = g.key AND k.source = g.source AND k.row_id = 'c1' ORDER BY 1, 2)");
  ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
               "client_ices:012|client_ices:901|clients:sel");
}

TEST(SearchIndexMigration, AddsTheEndsOfTheTextsAFileAlreadyHolds) {
  testing::TempDir dir;
  auto db = testing::open_connection(dir.path() / "older.db");
  ASSERT_NE(db, nullptr);
  const std::vector<Migration> before(builtin_migrations().begin(), builtin_migrations().begin() + 11);
  ASSERT_TRUE(apply_migrations(db->handle(), before).ok());
  ASSERT_EQ(
      testing::error_text(db->exec(
          "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('w', 'Atlas', 'n', 'n');"
          "INSERT INTO users (id, email, created_at, updated_at) VALUES ('u', 'u@x', 'n', 'n');"
          "INSERT INTO clients (id, user_id, workspace_id, name, email, ice, created_at, updated_at)"
          " VALUES ('c1', 'u', 'w', 'Sel', 'e@x', '9012', 'n', 'n');"
          "INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, created_at, updated_at)"
          " VALUES ('p1', 'w', 'Z', 'Thé', 1, 'n', 'n');"
          "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date,"
          " livreur_name, created_at, updated_at) VALUES ('i1', 'u', 'c1', 'w', 'F-1', 'n', 'Ali', 'n', "
          "'n');")),
      "");
  // Runs the whole built-in list and expects just 12, so adding a thirteenth migration changes
  // this result, unlike in the two tests above, which cut the list.
  ASSERT_EQ(testing::versions_text(apply_migrations(db->handle(), builtin_migrations())), "[12]");
  Statement statement = testing::prepare_statement(
      db->handle(),
      "SELECT group_concat(source || ':' || gram, '|') FROM (SELECT g.source, g.gram FROM search_grams g "
      "JOIN search_keys k ON k.key = g.key AND k.source = g.source ORDER BY 1, 2)");
  ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
  // Each text now has its ends too: '9012' adds 12 and 2 to its two threes. 'Z' was too short for
  // a trigram and is now found as "z".
  EXPECT_STREQ(
      reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
      "client_ices:012|client_ices:12|client_ices:2|client_ices:901|clients:el|clients:l|clients:sel|"
      "invoices:-1|invoices:1|invoices:ali|invoices:f-1|invoices:i|invoices:li|"
      "products:e|products:he|products:the|products:z");
}

}  // namespace
}  // namespace zellivant::store
