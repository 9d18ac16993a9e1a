#include "store/database_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "store/connection.h"
#include "store/migrator.h"
#include "store_test_support.h"

namespace zellivant::store {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::error_of;
using testing::Json;
using testing::kDb;
using testing::reply;
using testing::TempDir;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs `sql` on the database at `path` through a connection of our own, then leaves the file in
// rollback-journal mode, as a copy of it is: the bridge's switch to WAL would then rewrite its header if
// the bridge used the file.
void run_on(const fs::path& path, const std::string& sql) {
  auto db = testing::open_connection(path);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(testing::error_text(db->exec(sql.c_str())), "") << sql;
  ASSERT_EQ(testing::error_text(db->exec("PRAGMA journal_mode = DELETE")), "");
}

// A database file as this build makes it, with a little data, at `path`; in rollback-journal mode, as
// run_on leaves it.
void make_good_database(const fs::path& path, size_t migrations = 4) {
  auto db = testing::open_connection(path);
  ASSERT_NE(db, nullptr);
  const std::vector<Migration> list(builtin_migrations().begin(),
                                    builtin_migrations().begin() + static_cast<ptrdiff_t>(migrations));
  ASSERT_TRUE(apply_migrations(db->handle(), list).ok());
  ASSERT_EQ(testing::error_text(db->exec(
                "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('w', 'Atlas', 'n', 'n');"
                "INSERT INTO users (id, email, created_at, updated_at) VALUES ('u', 'u@x', 'n', 'n');")),
            "");
  // Enough rows that the file spans many pages, so a truncated copy loses some of them.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(testing::error_text(db->exec(
                  ("INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)"
                   " VALUES ('c" +
                   std::to_string(i) + "', 'u', 'w', hex(randomblob(200)), 'c" + std::to_string(i) +
                   "@x', 'n', 'n')")
                      .c_str())),
              "");
  }
  ASSERT_EQ(testing::error_text(db->exec("PRAGMA journal_mode = DELETE")), "");
}

// A profile's configuration folder holding local_erp.db, and a bridge on it with the built-in migrations.
struct Profile {
  TempDir temp;
  fs::path folder = temp.path() / "config" / "com.zellivant.desktop";
  fs::path file = folder / "local_erp.db";
  SqlBridge bridge{folder};
  Profile() {
    fs::create_directories(folder);
    bridge.register_migrations(kDb, builtin_migrations());
  }
  Outcome load() { return bridge.load({{"db", kDb}}); }
  Json failure() { return reply(bridge.load_failure({{"db", kDb}})); }

  // A later start of the application on the same profile: a new bridge, migrations registered again.
  struct Reopened {
    explicit Reopened(const Profile& profile) : bridge(profile.folder) {
      bridge.register_migrations(kDb, builtin_migrations());
    }
    SqlBridge bridge;
  };
};

// One damaged file: how it is made, and what the load must say about it.
struct DamagedCase {
  const char* name;
  std::function<void(Profile&)> damage;
  const char* cause;
  std::string message;
  // Undoes what damage() did to the folder or the file's mode before the good file goes in.
  std::function<void(Profile&)> repair = [](Profile&) {};
};

// Loads the damaged file and checks the refusal, that the file's bytes are unchanged, and that a good file
// put in its place loads on the next try with the same bridge. Returns what went wrong, "" when nothing.
std::string check_damaged(const DamagedCase& c) {
  Profile profile;
  c.damage(profile);
  const std::string before = bytes_of(profile.file);
  std::string message = c.message;
  for (const auto& [name, path] :
       {std::pair{"{file}", profile.file}, std::pair{"{folder}", profile.folder}}) {
    if (const size_t at = message.find(name); at != std::string::npos) {
      message.replace(at, std::string_view(name).size(), path.string());
    }
  }
  std::string problems;
  const auto expect = [&](bool holds, const std::string& what) {
    if (!holds) problems += std::string(c.name) + ": " + what + "\n";
  };

  for (int attempt = 0; attempt < 2; ++attempt) {
    const Outcome loaded = profile.load();
    expect(!loaded.ok(), "the load succeeded");
    if (!loaded.ok()) expect(loaded.error() == message, "load error was: " + loaded.error());
  }
  const Outcome failure = profile.bridge.load_failure({{"db", kDb}});
  const Json described = failure.ok() ? Json::parse(failure.json()) : Json();
  expect(described.is_object() && described["cause"] == c.cause, "failure was " + described.dump());
  expect(described.is_object() && described["path"] == profile.file.string(), "path was wrong");
  expect(described.is_object() && described["message"] == message, "message was " + described.dump());
  expect(bytes_of(profile.file) == before, "the file's bytes changed");

  c.repair(profile);
  fs::path good = profile.temp.path() / "good.db";
  make_good_database(good);
  std::error_code ignored;
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(profile.file.string() + suffix, ignored);
  fs::rename(good, profile.file);
  const Outcome retried = profile.load();
  expect(retried.ok(), "the retry failed: " + (retried.ok() ? std::string() : retried.error()));
  const Outcome after = profile.bridge.load_failure({{"db", kDb}});
  expect(after.ok() && after.json() == "null", "a failure is still reported after the retry");
  const Outcome rows = profile.bridge.select({{"db", kDb}, {"query", "SELECT name FROM workspaces"}});
  expect(rows.ok() && rows.json() == R"({"columns":["name"],"rows":[["Atlas"]]})",
         "the good file's rows are not there");
  return problems;
}

// Runs `check` in a child process as an unprivileged user when we are root, who may write anything and so
// never meets a read-only file; `check` makes its own files, as that user.
std::string as_unprivileged_user(const std::function<std::string()>& check) {
  if (geteuid() != 0) return check();
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    constexpr uid_t kNobody = 65534;
    std::string result = setgid(kNobody) == 0 && setuid(kNobody) == 0 ? check() : "cannot drop privileges";
    const ssize_t ignored = write(pipe_ends[1], result.data(), result.size());
    (void)ignored;
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string result;
  char buffer[512];
  ssize_t got;
  while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<size_t>(got));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the unprivileged check crashed";
  return result;
}

TEST(DatabaseFile, RefusesDamagedFilesWithoutTouchingThemAndRetriesOnceReplaced) {
  const DamagedCase cases[] = {
      {"random bytes",
       [](Profile& p) {
         std::mt19937 random(7);
         std::string bytes(8192, '\0');
         for (char& byte : bytes) byte = static_cast<char>(random());
         write_bytes(p.file, bytes);
       },
       "not-a-database", "file is not a database"},
      {"zero-length file", [](Profile& p) { write_bytes(p.file, ""); }, "empty", "file is empty (0 bytes)"},
      {"truncated real database",
       [](Profile& p) {
         make_good_database(p.file);
         const std::string bytes = bytes_of(p.file);
         write_bytes(p.file, bytes.substr(0, bytes.size() / 2));
       },
       "not-a-database", "database disk image is malformed"},
      {"ledger with a version this build lacks",
       [](Profile& p) {
         make_good_database(p.file);
         run_on(p.file,
                "INSERT INTO migration_ledger (version, description, success, checksum, execution_time)"
                " VALUES (99, 'from a newer build', 1, x'00', 1)");
       },
       "newer-version", "migration 99 was previously applied but is missing in the resolved migrations"},
      {"ledger whose checksum differs",
       [](Profile& p) {
         make_good_database(p.file);
         run_on(p.file, "UPDATE migration_ledger SET checksum = x'00' WHERE version = 3");
       },
       "history-altered", "migration 3 was previously applied but has been modified"},
      {"ledger with a failed migration",
       [](Profile& p) {
         make_good_database(p.file, 2);
         run_on(p.file, "UPDATE migration_ledger SET success = 0 WHERE version = 2");
       },
       "history-altered",
       "migration 2 is partially applied; fix it and remove its row from the migration_ledger table"},
  };
  for (const DamagedCase& c : cases) EXPECT_EQ(check_damaged(c), "");
}

TEST(DatabaseFile, RefusesAFileOrFolderThatCannotBeWritten) {
  const DamagedCase cases[] = {
      {"read-only file",
       [](Profile& p) {
         make_good_database(p.file, 2);
         fs::permissions(p.file, fs::perms::owner_write, fs::perm_options::remove);
       },
       "read-only", "cannot write to {file}: Permission denied",
       [](Profile& p) { fs::permissions(p.file, fs::perms::owner_write, fs::perm_options::add); }},
      {"read-only folder",
       [](Profile& p) {
         make_good_database(p.file, 2);
         fs::permissions(p.folder, fs::perms::owner_write, fs::perm_options::remove);
       },
       "read-only", "cannot write to {folder}: Permission denied",
       [](Profile& p) { fs::permissions(p.folder, fs::perms::owner_write, fs::perm_options::add); }},
  };
  for (const DamagedCase& c : cases) EXPECT_EQ(as_unprivileged_user([&c] { return check_damaged(c); }), "");
}

// Column names of `table` in the database at `path`, read through a read-only connection.
std::vector<std::string> columns_of(const fs::path& path, const std::string& table) {
  auto db = testing::open_connection(path, /*read_only=*/true);
  EXPECT_NE(db, nullptr);
  std::vector<std::string> names;
  if (db == nullptr) return names;
  Statement stmt = testing::prepare_statement(db->handle(), "SELECT name FROM pragma_table_info(?)");
  sqlite3_bind_text(stmt.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
  }
  return names;
}

TEST(DatabaseFile, UpgradeOfAnExistingFileKeepsACopyOfItsOldSchema) {
  Profile profile;
  make_good_database(profile.file, 2);
  // Copies left by earlier upgrades; only the three newest copies stay.
  const auto now = fs::file_time_type::clock::now();
  for (int age = 1; age <= 3; ++age) {
    const fs::path old = profile.folder / ("local_erp.db.before-v" + std::to_string(10 + age));
    write_bytes(old, "old copy");
    fs::last_write_time(old, now - std::chrono::hours(age));
  }

  ASSERT_TRUE(profile.load().ok());

  const fs::path copy = profile.folder / "local_erp.db.before-v3";
  ASSERT_TRUE(fs::is_regular_file(copy));
  std::string error;
  {
    auto old = testing::open_connection(copy, /*read_only=*/true);
    ASSERT_NE(old, nullptr);
    std::vector<int64_t> from_third;
    for (size_t i = 2; i < builtin_migrations().size(); ++i)
      from_third.push_back(builtin_migrations()[i].version);
    EXPECT_EQ(check_ledger(old->handle(), builtin_migrations()).pending, from_third);
  }
  const auto old_columns = columns_of(copy, "workspaces");
  EXPECT_EQ(std::count(old_columns.begin(), old_columns.end(), "cnss"), 0);
  EXPECT_EQ(columns_of(copy, "clients").size(), columns_of(profile.file, "clients").size());
  const auto new_columns = columns_of(profile.file, "workspaces");
  EXPECT_EQ(std::count(new_columns.begin(), new_columns.end(), "cnss"), 1);

  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(profile.folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("local_erp.db.before-")) kept.push_back(name);
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"local_erp.db.before-v11", "local_erp.db.before-v12",
                                            "local_erp.db.before-v3"}));

  // A file that later cannot be used names the newest copy.
  profile.bridge.close_all();
  run_on(profile.file,
         "INSERT INTO migration_ledger (version, description, success, checksum, execution_time) VALUES (" +
             std::to_string(builtin_migrations().back().version + 1) +
             ", 'from a newer build', 1, x'00', 1)");
  Profile::Reopened reopened(profile);
  ASSERT_FALSE(reopened.bridge.load({{"db", kDb}}).ok());
  EXPECT_EQ(reply(reopened.bridge.load_failure({{"db", kDb}}))["backup"], copy.string());
}

TEST(DatabaseFile, FreshOrCurrentFilesAreNotCopied) {
  Profile profile;
  ASSERT_TRUE(profile.load().ok());
  Profile::Reopened reopened(profile);
  ASSERT_TRUE(reopened.bridge.load({{"db", kDb}}).ok());
  for (const auto& entry : fs::directory_iterator(profile.folder)) {
    EXPECT_EQ(entry.path().filename().string().find(".before-"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(profile.failure(), Json());
}

TEST(DatabaseFile, AFileAnotherProgramHoldsLockedIsReportedAsLocked) {
  Profile profile;
  make_good_database(profile.file);
  auto holder = testing::open_connection(profile.file);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(testing::error_text(
                holder->exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM clients;")),
            "");

  ASSERT_EQ(error_of(profile.load()), "database is locked");
  EXPECT_EQ(profile.failure()["cause"], "locked");

  ASSERT_EQ(testing::error_text(holder->exec("ROLLBACK")), "");
  holder.reset();
  EXPECT_TRUE(profile.load().ok());
}

}  // namespace
}  // namespace zellivant::store
