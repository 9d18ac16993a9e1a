// The copies of the database the user keeps: their names, which daily copies to keep, and the check a
// copy passes before it may replace the database file. The copy itself is copy_database()
// (database_file.h).
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/database_file.h"
#include "store/migrations.h"

namespace zellivant::store {

// A copy made on demand at local time `when`: "zellivant-2026-12-16_14-05-09.db".
std::string manual_backup_name(const std::tm& when);

// The copy of the day `day` (YYYY-MM-DD): "zellivant-daily-2026-12-16.db".
std::string daily_backup_name(std::string_view day);

// The day of a daily copy's name, or "" for any other name.
std::string day_of_daily_backup(std::string_view name);

// Of the daily copies of `days` (YYYY-MM-DD, any order), those to delete: every day but the 7 newest,
// and, among the older ones, the newest of each of the 4 most recent weeks (Monday to Sunday) they fall in.
std::vector<std::string> daily_backups_to_remove(std::vector<std::string> days);

// Whether `candidate` may replace the database: an SQLite file of this application (its migration ledger
// and its documents table), every page of it sound (integrity check), and no migration in its ledger that
// `migrations` lacks. The file is only read. A file of another kind, a damaged one or one of another
// program is kNotADatabase; one from a newer build kNewerVersion; one whose history was changed
// kHistoryAltered; an empty one kEmpty.
FileError check_restorable(const std::filesystem::path& candidate, const std::vector<Migration>& migrations);

}  // namespace zellivant::store
