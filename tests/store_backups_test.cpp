/*
 * Checks how backup copies are named, which daily copies are due for deletion, and which files may
 * be restored. The restore test builds one migrated database, copies it, and derives several of
 * its bad candidates from that copy, so such a candidate differs from an accepted file only in the
 * damage done to it. Each candidate then goes through check_restorable, and its bytes are compared
 * before and after, because the check must report a problem without altering the file.
 */
#include "store/backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "store/migrator.h"
#include "store_test_support.h"

namespace zellivant::store {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// caller reads them back. Empty input still creates the file.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A failed ASSERT returns from this helper only, and the calling test goes on.
void run_on(const fs::path& path, const char* sql) {
  auto db = testing::open_connection(path);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(testing::error_text(db->exec(sql)), "") << sql;
}

// A database of this application with every built-in migration and enough clients to span many pages.
void make_database(const fs::path& path) {
  auto db = testing::open_connection(path);
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(apply_migrations(db->handle(), builtin_migrations()).ok());
  ASSERT_EQ(testing::error_text(db->exec(
                "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('w', 'Atlas', 'n', 'n');"
                "INSERT INTO users (id, email, created_at, updated_at) VALUES ('u', 'u@x', 'n', 'n');")),
            "");
  // Each name is 200 random bytes as 400 hex characters, so the names alone take about 80,000
  // bytes. The truncation and overwrite cases need a file of that size.
  for (int i = 0; i < 200; ++i) {
    const std::string sql =
        "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at) VALUES ('c" +
        std::to_string(i) + "', 'u', 'w', hex(randomblob(200)), 'c" + std::to_string(i) + "@x', 'n', 'n')";
    ASSERT_EQ(testing::error_text(db->exec(sql.c_str())), "");
  }
}

TEST(Backups, NamesCopiesByTheirTime) {
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026. The one-digit
  // hour, minute and second show the zero padding: 9, 5, 7 becomes 09-05-07.
  when.tm_year = 126;
  when.tm_mon = 11;
  when.tm_mday = 16;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  EXPECT_EQ(manual_backup_name(when), "zellivant-2026-12-16_09-05-07.db");
  EXPECT_EQ(daily_backup_name("2026-12-16"), "zellivant-daily-2026-12-16.db");
  EXPECT_EQ(day_of_daily_backup("zellivant-daily-2026-12-16.db"), "2026-12-16");
  // Near misses that must give no day: a manual copy, a one-digit day, a trailing suffix and a
  // letter in the year.
  for (const char* other : {"zellivant-2026-12-16_09-05-07.db", "zellivant-daily-2026-12-6.db",
                            "zellivant-daily-2026-12-16.db.partial", "zellivant-daily-20x6-12-16.db"}) {
    EXPECT_EQ(day_of_daily_backup(other), "") << other;
  }
}

TEST(Backups, KeepsSevenDailyAndFourWeeklyCopies) {
  // Thirty days back from Wednesday 2026-12-16, one copy a day, a day missing here and there.
  std::vector<std::string> days;
  for (int d = 16; d >= 1; --d) {
    // The zero padding makes text order equal date order, which the comparison with "2026-12-09"
    // below relies on.
    if (d != 12) days.push_back("2026-12-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
  }
  for (int d = 30; d >= 17; --d) days.push_back("2026-11-" + std::to_string(d));
  std::vector<std::string> removed = daily_backups_to_remove(days);
  std::sort(removed.begin(), removed.end());
  // Kept: the seven newest (16 … 13, 11, 10, 9 December), then the newest copy of each of the weeks
  // Monday 7 December (8 Dec), 30 November (6 Dec), 23 November (29 Nov) and 16 November (22 Nov).
  std::vector<std::string> expected;
  for (const std::string& day : days) {
    // 9 to 16 December is eight dates, but the 12th has no copy, which leaves the seven daily
    // ones. With the four weekly copies 11 of the 29 days stay, so 18 are expected to go.
    if (day >= "2026-12-09" || day == "2026-12-08" || day == "2026-12-06" || day == "2026-11-29" ||
        day == "2026-11-22") {
      continue;
    }
    expected.push_back(day);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  // With fewer than seven copies nothing may be removed.
  EXPECT_TRUE(daily_backups_to_remove({"2026-12-16", "2026-12-15"}).empty());
}

TEST(Backups, AcceptsASoundCopyAndRefusesDamagedForeignAndNewerFiles) {
  TempDir temp;
  const fs::path original = temp.path() / "local_erp.db";
  make_database(original);
  const fs::path copy = temp.path() / "copy.db";
  // The result tests true when something went wrong, so false means the copy was made. The cases
  // below build on this copy, hence the ASSERT.
  ASSERT_FALSE(copy_database(original, copy));
  EXPECT_FALSE(check_restorable(copy, builtin_migrations()))
      << check_restorable(copy, builtin_migrations()).message;

  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    FileProblem problem;
  };
  const Case cases[] = {
      {"a text file", [](const fs::path& p) { write_bytes(p, std::string(4096, 'x')); },
       FileProblem::kNotADatabase},
      {"an empty file", [](const fs::path& p) { write_bytes(p, ""); }, FileProblem::kEmpty},
      {"another program's database",
       [](const fs::path& p) { run_on(p, "CREATE TABLE notes (id INTEGER, body TEXT)"); },
       FileProblem::kNotADatabase},
      {"a truncated copy",
       [&](const fs::path& p) {
         // The first half keeps the database header, so the file still starts like a real one and
         // only its missing pages give it away.
         const std::string bytes = bytes_of(copy);
         write_bytes(p, bytes.substr(0, bytes.size() / 2));
       },
       FileProblem::kNotADatabase},
      {"a copy with a damaged page",
       [&](const fs::path& p) {
         // Works on a string in memory, so the shared copy stays intact for later cases. The file
         // size does not change either, which leaves the page contents as the only sign of damage.
         std::string bytes = bytes_of(copy);
         // Overwrite the middle of the file, past the header and the schema's page.
         for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4096; ++i)
           bytes[i] = static_cast<char>(i * 31);
         write_bytes(p, bytes);
       },
       FileProblem::kNotADatabase},
      {"a copy from a newer build",
       [&](const fs::path& p) {
         // Apart from the added ledger row this is the accepted copy, so the refusal can only come
         // from version 999, which no built-in migration has.
         fs::copy_file(copy, p);
         run_on(p,
                "INSERT INTO migration_ledger (version, description, success, checksum, execution_time)"
                " VALUES (999, 'from a newer build', 1, x'00', 1)");
       },
       FileProblem::kNewerVersion},
  };
  for (const Case& c : cases) {
    const fs::path candidate = temp.path() / (std::string(c.name) + ".db");
    c.make(candidate);
    // Taken after the damage is done and before the check, so a difference later can only come
    // from check_restorable.
    const std::string before = bytes_of(candidate);
    const FileError error = check_restorable(candidate, builtin_migrations());
    EXPECT_EQ(error.problem, c.problem) << c.name << ": " << error.message;
    EXPECT_EQ(bytes_of(candidate), before) << c.name << " was changed by the check";
  }
}

}  // namespace
}  // namespace zellivant::store
