// The user's copies of the database: the folder they go to (chosen once, kept beside the database), a copy
// on demand, the copy of the day made at the first start of each day (7 daily and 4 weekly kept), and the
// restore of a copy, which is checked first and never touches the current file when refused. The restore
// is done in two steps: the slow one (the copy and its check) on a worker, the replace on the main thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/chosen_files.h"
#include "host/command_table.h"
#include "store/outcome.h"
#include "store/sql_bridge.h"

namespace zellivant::host {

class BackupService {
 public:
  // `config_dir` holds the database of `database_url` and the choice of folder; `sql` serves that database.
  BackupService(std::filesystem::path config_dir, std::string database_url, store::SqlBridge& sql);

  // The folder copies go to: the one chosen, else "Zellivant" in the user's documents folder.
  std::filesystem::path folder() const;
  void set_folder(const std::filesystem::path& folder);

  // {folder, copies: [{name, bytes, modified (seconds since 1970)}]}, the newest copies first.
  Outcome status() const;

  // Copies the database into the folder under a name holding the local date and time. Result: the name.
  Outcome back_up_now();

  // At the first call of local day `day` (YYYY-MM-DD) copies the database under that day's name, then
  // removes the daily copies no longer kept. Result: the name, or null when today's copy exists.
  Outcome daily_copy(const std::string& day);

  // Readies the copy `candidate` to replace the database, without touching the database: the copy is
  // taken beside the database file (so that what was checked is what goes in place, and the replace is a
  // rename), checked with store::check_restorable(), then the current file is copied into the folder.
  // Slow for a large file: run it off the main thread. Result: {"ready": name, "safetyCopy": name}, or
  // {"refused": cause, "message": text}. A later call replaces the copy readied by an earlier one.
  Outcome prepare_restore(const std::filesystem::path& candidate);

  // Puts the copy prepare_restore() readied in place of the database. The page's pool is closed first and
  // the migrations registered again, so that the next load opens (and brings up to date) the restored
  // file. Result: {"restored": name, "safetyCopy": name}; a failure when no copy is ready.
  Outcome commit_restore();

  // "backup_status", "backup_now", "backup_daily" ({day}) and "prepare_restore" ({file: a handle of
  // `chosen` for kRestoreFrom}) on the serial worker: copies take time and must not overlap.
  // "restore_backup" (no arguments) on the main thread: commit_restore(). `chosen` must outlive `table`'s
  // use.
  void register_commands(CommandTable& table, ChosenFiles& chosen);

 private:
  struct ReadyRestore {
    std::string name;
    std::string safety_copy;
  };

  std::filesystem::path database_file() const;
  // Where prepare_restore() puts the copy it checks: beside the database, on its disk.
  std::filesystem::path staged_file() const;
  Outcome copy_into_folder(const std::string& name);

  std::filesystem::path config_dir_;
  std::string database_url_;
  store::SqlBridge& sql_;
  std::mutex ready_mutex_;
  std::optional<ReadyRestore> ready_;
};

}  // namespace zellivant::host
