/*
 * Copies the database to the user's backup folder, lists and prunes those copies, and restores
 * one. Manual, daily and safety copies all go through copy_into_folder(). A restore takes two
 * calls: prepare_restore() checks the candidate, stages it beside the database, saves the current
 * data and records this in ready_; commit_restore() takes the record and swaps the file in.
 * Copying commands use the serial worker and the commit uses the main thread, so ready_mutex_
 * guards the record. The folder is read from its setting file on each call, not cached.
 */
#include "host/backups.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

#include "store/backups.h"
#include "store/database_file.h"
#include "store/migrations.h"

namespace zellivant::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderSetting = "backup-folder";
constexpr size_t kCopiesListed = 30;

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

Outcome failure_of(const store::FileError& error) { return Outcome::failure(error.message); }

// A copy of this application in `folder`, by its name.
bool is_copy_name(const std::string& name) { return name.starts_with("zellivant-") && name.ends_with(".db"); }

}  // namespace

BackupService::BackupService(fs::path config_dir, std::string database_url, store::SqlBridge& sql)
    : config_dir_(std::move(config_dir)), database_url_(std::move(database_url)), sql_(sql) {
  // A copy readied for a restore that was then cancelled, or cut short by the end of the process, is as big
  // as the database itself and is never put in place by a later session: each restore readies its own.
  std::error_code ec;
  fs::remove(staged_file(), ec);
}

fs::path BackupService::database_file() const {
  // "sqlite:app.db" gives "app.db". With no colon, find() returns npos and npos + 1 wraps to 0, so
  // the whole string is the file name.
  return config_dir_ / database_url_.substr(database_url_.find(':') + 1);
}

fs::path BackupService::folder() const {
  std::ifstream in(config_dir_ / kFolderSetting);
  std::string chosen;
  // Only an absolute path on the first line counts. A missing file, an empty line or a relative
  // path falls back to the documents folder, so the choice does not depend on the working
  // directory.
  if (in && std::getline(in, chosen) && !chosen.empty() && fs::path(chosen).is_absolute()) return chosen;
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  const fs::path base = documents != nullptr ? fs::path(documents) : fs::path(g_get_home_dir()) / "Documents";
  return base / "Zellivant";
}

void BackupService::set_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(config_dir_, ec);
  std::ofstream(config_dir_ / kFolderSetting, std::ios::trunc) << folder.string() << '\n';
}

Outcome BackupService::status() const {
  const fs::path where = folder();
  std::vector<nlohmann::json> copies;
  std::error_code ec;
  // A missing folder gives an empty list and not a failure: the iterator reports the error through
  // ec and starts at its end.
  for (const auto& entry : fs::directory_iterator(where, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || !is_copy_name(name)) continue;
    const auto written = entry.last_write_time(ec);
    // The file clock's epoch is left to the implementation, so the time moves to the system clock
    // before it is counted in seconds since 1970.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    copies.push_back({{"name", name}, {"bytes", entry.file_size(ec)}, {"modified", seconds.count()}});
  }
  // Sorting comes before the cut to 30; otherwise the entries dropped would follow directory order
  // and not age.
  std::sort(copies.begin(), copies.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
    return a["modified"].get<int64_t>() > b["modified"].get<int64_t>();
  });
  if (copies.size() > kCopiesListed) copies.resize(kCopiesListed);
  return Outcome::success(nlohmann::json{{"folder", where.string()}, {"copies", copies}});
}

Outcome BackupService::copy_into_folder(const std::string& name) {
  const fs::path where = folder();
  std::error_code ec;
  fs::create_directories(where, ec);
  if (ec) return Outcome::failure("cannot create the folder " + where.string() + ": " + ec.message());
  if (const store::FileError error = store::copy_database(database_file(), where / name))
    return failure_of(error);
  return Outcome::success(nlohmann::json(name));
}

Outcome BackupService::back_up_now() { return copy_into_folder(store::manual_backup_name(local_now())); }

Outcome BackupService::daily_copy(const std::string& day) {
  // The day is checked by a round trip: a name is built from it and parsed back, and an empty
  // answer means it was no valid day.
  if (store::day_of_daily_backup(store::daily_backup_name(day)).empty()) {
    return Outcome::failure("invalid arguments for backup_daily: day must be YYYY-MM-DD");
  }
  const fs::path where = folder();
  const std::string name = store::daily_backup_name(day);
  std::error_code ec;
  // The file itself marks the day as done. No other record is kept, so if it is deleted the next
  // call copies again.
  if (fs::exists(where / name, ec)) return Outcome::success(nullptr);
  // With no database yet there is nothing to copy; the day stays open for a later call.
  if (!fs::exists(database_file(), ec)) return Outcome::success(nullptr);
  Outcome made = copy_into_folder(name);
  // Pruning waits until the new copy has succeeded, so a failed copy does not cost an earlier one.
  if (!made.ok()) return made;
  std::vector<std::string> days;
  for (const auto& entry : fs::directory_iterator(where, ec)) {
    const std::string kept = store::day_of_daily_backup(entry.path().filename().string());
    // Only names that parse as daily copies become candidates for removal.
    if (!kept.empty()) days.push_back(kept);
  }
  for (const std::string& old : store::daily_backups_to_remove(days)) {
    fs::remove(where / store::daily_backup_name(old), ec);
  }
  return made;
}

fs::path BackupService::staged_file() const { return database_file().string() + ".restoring"; }

Outcome BackupService::prepare_restore(const fs::path& candidate) {
  {
    // Whatever an earlier call readied is not what the user chose now.
    std::lock_guard lock(ready_mutex_);
    ready_.reset();
  }
  // A refusal is a successful outcome that carries a cause, so the page can tell an unusable copy
  // from an operation that broke. ready_ stays empty.
  if (const store::FileError refused = store::check_restorable(candidate, store::builtin_migrations())) {
    return Outcome::success(nlohmann::json{{"refused", std::string(store::problem_name(refused.problem))},
                                           {"message", refused.message}});
  }
  const fs::path staged = staged_file();
  if (const store::FileError error = store::copy_database(candidate, staged))
    return Outcome::failure(
        "the chosen copy could not be copied beside the current data, so nothing was restored: " +
        error.message);
  std::tm now = local_now();
  std::string safety = store::manual_backup_name(now);
  // Goes in after the 10 characters of the prefix: "zellivant-X.db" becomes
  // "zellivant-before-restore-X.db", which still passes is_copy_name(), so status() treats it as a
  // copy.
  safety.insert(std::string("zellivant-").size(), "before-restore-");
  Outcome kept = copy_into_folder(safety);
  if (!kept.ok()) {
    std::error_code ec;
    fs::remove(staged, ec);
    return Outcome::failure("the current data could not be copied first, so nothing was restored: " +
                            kept.error());
  }
  const std::string name = candidate.filename().string();
  std::lock_guard lock(ready_mutex_);
  // Recorded last, so commit_restore() finds a record only after both the staging and the safety
  // copy have succeeded.
  ready_ = ReadyRestore{name, safety};
  return Outcome::success(nlohmann::json{{"ready", name}, {"safetyCopy", safety}});
}

Outcome BackupService::commit_restore() {
  std::optional<ReadyRestore> ready;
  {
    std::lock_guard lock(ready_mutex_);
    // The swap empties ready_ under the lock, so one preparation serves one commit; a second call,
    // or a retry after a failed rename, has to prepare again.
    ready.swap(ready_);
  }
  if (!ready) return Outcome::failure("no checked copy is waiting to be restored: choose the copy again");

  // The page's connections go first, so no statement writes to the file being replaced; the write-ahead
  // log of the old file must not be applied to the new one.
  (void)sql_.close({{"db", database_url_}});
  const fs::path file = database_file();
  std::error_code ec;
  for (const char* companion : {"-wal", "-shm", "-journal"}) fs::remove(file.string() + companion, ec);
  // A rename on one disk: the database file is the old one or the restored one, never a mix.
  fs::rename(staged_file(), file, ec);
  // Done before the rename's result is examined, so the migrations are registered again whichever
  // file is now in place.
  sql_.register_migrations(database_url_, store::builtin_migrations());
  if (ec) return Outcome::failure("cannot put the copy in place of " + file.string() + ": " + ec.message());
  return Outcome::success(nlohmann::json{{"restored", ready->name}, {"safetyCopy", ready->safety_copy}});
}

void BackupService::register_commands(CommandTable& table, ChosenFiles& chosen) {
  table.add("backup_status", Execution::kSerial, [this](const nlohmann::json&) { return status(); });
  table.add("backup_now", Execution::kSerial, [this](const nlohmann::json&) { return back_up_now(); });
  table.add("backup_daily", Execution::kSerial, [this](const nlohmann::json& args) {
    const auto day = args.find("day");
    if (day == args.end() || !day->is_string()) {
      return Outcome::failure("invalid arguments for backup_daily: day must be YYYY-MM-DD");
    }
    return daily_copy(day->get<std::string>());
  });
  table.add("prepare_restore", Execution::kSerial, [this, &chosen](const nlohmann::json& args) {
    const auto handle = args.find("file");
    // A missing or non-string handle ends as no candidate, just like one that take() does not
    // recognise, and gets the same answer.
    const auto candidate = handle != args.end() && handle->is_string()
                               ? chosen.take(handle->get<std::string>(), FileUse::kRestoreFrom)
                               : std::nullopt;
    if (!candidate)
      return Outcome::failure("the copy chosen for this restore is no longer known: choose it again");
    return prepare_restore(*candidate);
  });
  table.add("restore_backup", Execution::kMainThread,
            [this](const nlohmann::json&) { return commit_restore(); });
}

}  // namespace zellivant::host
