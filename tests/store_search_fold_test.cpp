#include "store/search_fold.h"

#include <string>

#include <gtest/gtest.h>

#include "store/connection.h"
#include "store_test_support.h"

namespace zellivant::store {
namespace {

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

TEST(SearchFold, IsAFunctionOfEveryConnection) {
  testing::TempDir dir;
  auto opened = Connection::open(dir.path() / "fold.db");
  ASSERT_TRUE(opened.ok());
  sqlite3* db = opened.value()->handle();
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

}  // namespace
}  // namespace zellivant::store
