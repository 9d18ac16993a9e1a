// The database file as a file: a look at it before the bridge writes to it, and the copies kept of it before
// its schema is upgraded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/migrations.h"

namespace zellivant::store {

// Why a database file cannot be used, in terms a person can act on.
enum class FileProblem {
  kNone,
  kEmpty,           // zero bytes: a copy that never finished
  kNotADatabase,    // not an SQLite database, or a damaged one (a truncated copy)
  kNewerVersion,    // its ledger holds a migration this build does not know
  kHistoryAltered,  // its ledger holds a failed or a changed migration
  kReadOnly,        // the file, its folder or the disk refuses writes
  kLocked,          // another program holds it locked
  kOther,
};

// The name the page knows a problem by: "empty", "not-a-database", "newer-version", "history-altered",
// "read-only", "locked", "other" ("" for kNone).
std::string_view problem_name(FileProblem problem);

// The problem an SQLite result code (primary or extended) stands for; kOther for codes that name none.
FileProblem problem_of_sqlite_code(int code);

// The problem a system error number (errno) stands for.
FileProblem problem_of_errno(int error);

struct FileError {
  FileProblem problem = FileProblem::kNone;
  // The database's or the system's own text.
  std::string message;
  explicit operator bool() const { return problem != FileProblem::kNone; }
};

struct Inspection {
  // Set when the file must not be used; nothing else is then meaningful.
  FileError error;
  // The file holds tables, so an upgrade of it needs a copy first.
  bool holds_schema = false;
  // The versions of the list its ledger lacks, in list order (all of them for a missing file).
  std::vector<int64_t> pending;
};

// Looks at the database file `file` without writing to it: that it is a database, that its ledger accepts
// `migrations`, and that the file and its folder can be written. A missing file passes (it will be created)
// when its folder can be written.
Inspection inspect_database_file(const std::filesystem::path& file, const std::vector<Migration>& migrations);

// The name of the copy taken before migration `version` is applied: "<file>.before-v<version>".
std::filesystem::path backup_path(const std::filesystem::path& file, int64_t version);

// Copies `file` to `target` with SQLite's online backup (a consistent copy, even while another connection
// writes), replacing an older file of that name. The copy is one plain file (no write-ahead log). A
// failure leaves no partial copy under the final name.
FileError copy_database(const std::filesystem::path& file, const std::filesystem::path& target);

// copy_database() to backup_path(file, version), then removes all but the three newest copies of `file`.
FileError back_up_before_upgrade(const std::filesystem::path& file, int64_t version);

// The most recently written copy of `file`, if any.
std::optional<std::filesystem::path> newest_backup(const std::filesystem::path& file);

}  // namespace zellivant::store
