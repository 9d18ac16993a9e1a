// The user's copies of the database: the folder they go to (chosen once, kept beside the database), a copy
// on demand, the copy of the day made at the first start of each day (7 daily and 4 weekly kept), and the
// restore of a copy, which is checked first and never touches the current file when refused.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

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

  // Replaces the database with the copy `candidate` once it passes store::check_restorable(), after a copy
  // of the current file into the folder. The page's pool is closed first and the migrations registered
  // again, so that the next load opens (and brings up to date) the restored file. Result:
  // {"restored": name, "safetyCopy": name}, or {"refused": cause, "message": text} with the file untouched.
  Outcome restore(const std::filesystem::path& candidate);

  // "backup_status", "backup_now", "backup_daily" ({day}), on the serial worker: copies take time and
  // must not overlap.
  void register_commands(CommandTable& table);

 private:
  std::filesystem::path database_file() const;
  Outcome copy_into_folder(const std::string& name);

  std::filesystem::path config_dir_;
  std::string database_url_;
  store::SqlBridge& sql_;
};

}  // namespace zellivant::host
