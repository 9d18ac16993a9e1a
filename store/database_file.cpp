/*
 * Judges whether a file can serve as the application's database, and makes consistent copies of
 * it. Inspection looks at existence and kind, then the leading bytes, then the migration ledger
 * through a read-only connection, and last at write permission, stopping at the first failure.
 * Copies go through SQLite's backup interface into a side file that is renamed once complete;
 * those made before an upgrade are pruned by age. System errors and SQLite codes are both folded
 * into FileProblem, and a FileError that tests true means failure.
 */
#include "store/database_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <tuple>

#include <sqlite3.h>

#include "store/connection.h"
#include "store/migrator.h"

namespace zellivant::store {
namespace {

namespace fs = std::filesystem;

// Every SQLite database file begins with these 16 bytes.
constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
// The SQLite header takes 100 bytes, so a shorter file is no database even if its first 16 bytes
// match.
constexpr size_t kHeaderSize = 100;
// Followed by a version number in decimal; backup_path() writes such names and backups_of()
// recognises them.
constexpr std::string_view kBackupMarker = ".before-v";
constexpr size_t kBackupsKept = 3;
// How often a copy waits for a writer of the source to finish before giving up.
constexpr int kBackupAttempts = 50;
// With 50 attempts the pauses add up to 5 seconds at most.
constexpr int kBackupPauseMs = 100;

FileError error_of(FileProblem problem, std::string message) { return {problem, std::move(message)}; }

// The database needs to write the file itself and, beside it, its journal files and the copies.
FileError writable(const fs::path& path) {
  if (access(path.c_str(), W_OK) == 0) return {};
  // Saved at once, because building the message may change errno.
  const int error = errno;
  return error_of(problem_of_errno(error), "cannot write to " + path.string() + ": " + std::strerror(error));
}

// Checks the first bytes without SQLite, so that a file of another kind is never handed to the engine.
FileError check_header(const fs::path& file, uintmax_t size) {
  if (size == 0) return error_of(FileProblem::kEmpty, "file is empty (0 bytes)");
  std::ifstream in(file, std::ios::binary);
  char header[sizeof kMagic] = {};
  // A file shorter than 16 bytes also fails this read, but its stream is open, so it falls through
  // to the size test below and is reported as no database rather than as a read error.
  if (!in.read(header, sizeof header)) {
    const int error = errno;
    if (!in.is_open()) {
      return error_of(problem_of_errno(error), "cannot read " + file.string() + ": " + std::strerror(error));
    }
  }
  if (size < kHeaderSize || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    return error_of(FileProblem::kNotADatabase, sqlite3_errstr(SQLITE_NOTADB));
  }
  return {};
}

FileError check_ledger_of(const fs::path& file, const std::vector<Migration>& migrations, Inspection* out) {
  Result<std::unique_ptr<Connection>> opened = Connection::open_read_only(file);
  if (!opened.ok()) return error_of(problem_of_sqlite_code(opened.failure().code), opened.error());
  const std::unique_ptr<Connection>& db = opened.value();

  // Each verdict but kReady ends the inspection. An unreadable ledger keeps its SQLite code, so
  // that a locked file is still told apart from a damaged one.
  LedgerCheck check = check_ledger(db->handle(), migrations);
  switch (check.verdict) {
    case LedgerCheck::Verdict::kReady:
      break;
    case LedgerCheck::Verdict::kUnknownVersion:
      return error_of(FileProblem::kNewerVersion, check.error);
    case LedgerCheck::Verdict::kPartiallyApplied:
    case LedgerCheck::Verdict::kModified:
      return error_of(FileProblem::kHistoryAltered, check.error);
    case LedgerCheck::Verdict::kUnreadable:
      return error_of(problem_of_sqlite_code(check.sqlite_code), check.error);
  }
  // `out` is filled only once the ledger has been accepted; after an earlier failure its pending
  // list stays as the caller passed it.
  out->pending = std::move(check.pending);

  Result<Statement> prepared = Statement::prepare(db->handle(), "SELECT count(*) FROM sqlite_schema");
  if (!prepared.ok()) return error_of(problem_of_sqlite_code(prepared.failure().code), prepared.error());
  const Statement& tables = prepared.value();
  if (sqlite3_step(tables.get()) != SQLITE_ROW) {
    return error_of(problem_of_sqlite_code(sqlite3_extended_errcode(db->handle())),
                    sqlite3_errmsg(db->handle()));
  }
  // Counts every schema entry, indexes and views included, not just tables.
  out->holds_schema = sqlite3_column_int64(tables.get(), 0) > 0;
  return {};
}

struct BackupFile {
  fs::file_time_type written;
  int64_t version;
  fs::path path;
};

// The copies of `file` in its folder, newest first.
std::vector<BackupFile> backups_of(const fs::path& file) {
  std::vector<BackupFile> found;
  const std::string prefix = file.filename().string() + std::string(kBackupMarker);
  std::error_code ec;
  // An error while listing ends the loop, and the copies found so far are still returned.
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // At most 18 digits, because any such number fits into int64_t and std::stoll() cannot
    // overflow.
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() - prefix.size() > 18)
      continue;
    const std::string digits = name.substr(prefix.size());
    // Also keeps out companions of a copy, such as names ending in "-wal" or ".partial".
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::error_code time_error;
    const fs::file_time_type written = fs::last_write_time(it->path(), time_error);
    // A copy that vanished or cannot be examined is skipped; the rest still count.
    if (time_error || !it->is_regular_file(time_error)) continue;
    found.push_back({written, std::stoll(digits), it->path()});
  }
  std::sort(found.begin(), found.end(), [](const BackupFile& a, const BackupFile& b) {
    // The time of writing decides, and the version only breaks ties, so a recent copy of a lower
    // version ranks before an older copy of a higher one.
    return std::tie(a.written, a.version) > std::tie(b.written, b.version);
  });
  return found;
}

// Best effort: missing files and failures are ignored. The journals go too, because SQLite could
// apply a leftover one to a new database of the same name.
void remove_with_journals(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
  for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(path.string() + suffix, ignored);
}

}  // namespace

std::string_view problem_name(FileProblem problem) {
  // Without a default case, a compiler can warn when a new problem has no name here; the return
  // after the switch covers values outside the enum.
  switch (problem) {
    case FileProblem::kNone:
      return "";
    case FileProblem::kEmpty:
      return "empty";
    case FileProblem::kNotADatabase:
      return "not-a-database";
    case FileProblem::kNewerVersion:
      return "newer-version";
    case FileProblem::kHistoryAltered:
      return "history-altered";
    case FileProblem::kReadOnly:
      return "read-only";
    case FileProblem::kLocked:
      return "locked";
    case FileProblem::kOther:
      return "other";
  }
  return "other";
}

// kReadOnly stands for every reason why writing is impossible, so a full disk or an exhausted
// quota lands there as well as a missing permission.
FileProblem problem_of_errno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
      return FileProblem::kReadOnly;
    default:
      return FileProblem::kOther;
  }
}

FileProblem problem_of_sqlite_code(int code) {
  // The low byte of an extended code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) & 0xFF is 5,
  // SQLITE_BUSY.
  switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return FileProblem::kNotADatabase;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_AUTH:
      return FileProblem::kReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return FileProblem::kLocked;
    default:
      return FileProblem::kOther;
  }
}

Inspection inspect_database_file(const fs::path& file, const std::vector<Migration>& migrations) {
  Inspection out;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // A missing file is no error as long as its folder can be written: it will be created, with
  // every migration pending. `file` needs a folder part, since access() fails on the empty parent
  // path of a bare name.
  if (!fs::exists(status)) {
    for (const Migration& migration : migrations) out.pending.push_back(migration.version);
    out.error = writable(file.parent_path());
    return out;
  }
  if (!fs::is_regular_file(status)) {
    out.error = error_of(FileProblem::kNotADatabase, file.string() + " is not a file");
    return out;
  }
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    out.error = error_of(problem_of_errno(ec.value()), "cannot read " + file.string() + ": " + ec.message());
    return out;
  }
  // The assignments inside the conditions are intended: each stores the result and tests it. Write
  // permission comes last, so a foreign file that is also read-only is reported as foreign.
  if ((out.error = check_header(file, size))) return out;
  if ((out.error = check_ledger_of(file, migrations, &out))) return out;
  if ((out.error = writable(file))) return out;
  out.error = writable(file.parent_path());
  return out;
}

// For data.db and version 12 this gives data.db.before-v12 in the same folder. A second copy for
// the same version replaces the first.
fs::path backup_path(const fs::path& file, int64_t version) {
  return file.string() + std::string(kBackupMarker) + std::to_string(version);
}

FileError copy_database(const fs::path& file, const fs::path& target) {
  // Lies beside the target, so the final rename stays within one file system and `target` never
  // shows a half-written copy.
  const fs::path partial = target.string() + ".partial";
  // Clears what an interrupted copy left behind, which SQLite would otherwise open and continue
  // from.
  remove_with_journals(partial);

  // Reading through SQLite includes committed changes that are still in the source's WAL file,
  // which a plain file copy would miss.
  Result<std::unique_ptr<Connection>> opened = Connection::open_read_only(file);
  if (!opened.ok()) return error_of(problem_of_sqlite_code(opened.failure().code), opened.error());
  const std::unique_ptr<Connection>& source = opened.value();

  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source->handle(), "main");
    if (backup != nullptr) {
      // A writer holding the source (another program) makes a step answer busy; it is tried again shortly.
      for (int attempt = 0; attempt < kBackupAttempts; ++attempt) {
        // -1 asks for all remaining pages in one step; success is SQLITE_DONE, not SQLITE_OK.
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        sqlite3_sleep(kBackupPauseMs);
      }
      const int finished = sqlite3_backup_finish(backup);
      if (rc == SQLITE_DONE) rc = finished;
      // The copy carries the source's WAL flag; a copy is one plain file that opens without companions.
      if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    } else {
      // sqlite3_backup_init() leaves its error on the destination connection.
      rc = sqlite3_extended_errcode(copy);
    }
  }
  if (rc != SQLITE_OK) {
    FileError failure =
        error_of(problem_of_sqlite_code(rc), copy != nullptr ? sqlite3_errmsg(copy) : sqlite3_errstr(rc));
    // The connection may hold no error of its own for this code; the general text for the code
    // then stands in.
    if (failure.message.empty() || failure.message == "not an error") failure.message = sqlite3_errstr(rc);
    failure.message = "cannot copy the database to " + target.string() + ": " + failure.message;
    // Closed only after its message was copied, since the text belongs to the connection. A failed
    // open can still leave a handle to close, and closing null does nothing.
    sqlite3_close_v2(copy);
    remove_with_journals(partial);
    return failure;
  }
  // Closed before the rename, so that SQLite no longer holds the file under its old name.
  sqlite3_close_v2(copy);

  std::error_code ec;
  fs::rename(partial, target, ec);
  if (ec) {
    remove_with_journals(partial);
    return error_of(problem_of_errno(ec.value()),
                    "cannot copy the database to " + target.string() + ": " + ec.message());
  }
  return {};
}

FileError back_up_before_upgrade(const fs::path& file, int64_t version) {
  // Old copies are pruned only after the new one is complete, so a failed copy costs none of them.
  if (FileError failure = copy_database(file, backup_path(file, version))) return failure;
  const std::vector<BackupFile> copies = backups_of(file);
  // With copies for versions 5, 6 and 7 written in that order, adding version 8 removes version 5.
  for (size_t i = kBackupsKept; i < copies.size(); ++i) remove_with_journals(copies[i].path);
  return {};
}

std::optional<fs::path> newest_backup(const fs::path& file) {
  const std::vector<BackupFile> copies = backups_of(file);
  // Also the answer when the folder cannot be listed.
  if (copies.empty()) return std::nullopt;
  return copies.front().path;
}

}  // namespace zellivant::store
