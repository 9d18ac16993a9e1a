/*
 * Names the user's copies of the database, picks the daily ones to drop, and vets a file before it
 * may replace the database. Daily names are built and parsed from the same prefix and extension,
 * so a day read from a file name can go straight into the pruning rule, which works on day texts
 * and touches no file. The vetting runs the general inspection first, then opens the file
 * read-only for its own questions, ending with the integrity check.
 */
#include "store/backups.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include <sqlite3.h>

#include "store/connection.h"

namespace zellivant::store {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDailyPrefix = "zellivant-daily-";
constexpr std::string_view kExtension = ".db";
constexpr size_t kDailyKept = 7;
constexpr size_t kWeeklyKept = 4;

// Days since 1970-01-01 of a YYYY-MM-DD text (the civil calendar, whatever the time zone).
long days_since_epoch(const std::string& day) {
  int y = 0;
  unsigned m = 0;
  unsigned d = 0;
  // Text that does not yield three numbers counts as day 0.
  if (std::sscanf(day.c_str(), "%d-%u-%u", &y, &m, &d) != 3) return 0;
  // January and February count as the end of the previous year, so that a leap day comes last in
  // its year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and the
  // result is 584388 + 135080 - 719468 = 0.
  y -= m <= 2 ? 1 : 0;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// The Monday that starts the week of `day`, as days since 1970-01-01 (a Thursday).
long week_of(const std::string& day) {
  const long days = days_since_epoch(day);
  // Day 0 lies three days after a Monday, hence the + 3. The second modulo lifts negative
  // remainders: Sunday 1969-12-28 is day -4, which gives -1 and then 6, so its week starts at day
  // -10.
  const long since_monday = ((days + 3) % 7 + 7) % 7;
  return days - since_monday;
}

FileError refused(FileProblem problem, std::string message) { return {problem, std::move(message)}; }

// One number a query answers, or nullopt with the database's words.
std::optional<int64_t> count_of(sqlite3* db, const char* sql, std::string* error) {
  Result<Statement> prepared = Statement::prepare(db, sql);
  if (!prepared.ok()) {
    *error = prepared.error();
    return std::nullopt;
  }
  if (sqlite3_step(prepared.value().get()) != SQLITE_ROW) {
    *error = sqlite3_errmsg(db);
    return std::nullopt;
  }
  return sqlite3_column_int64(prepared.value().get(), 0);
}

}  // namespace

std::string manual_backup_name(const std::tm& when) {
  char text[64];
  std::strftime(text, sizeof text, "zellivant-%Y-%m-%d_%H-%M-%S.db", &when);
  return text;
}

std::string daily_backup_name(std::string_view day) {
  return std::string(kDailyPrefix) + std::string(day) + std::string(kExtension);
}

std::string day_of_daily_backup(std::string_view name) {
  constexpr size_t kDayLength = 10;
  // The exact length keeps the substr() below in range and rules out names with anything extra
  // before the extension.
  if (name.size() != kDailyPrefix.size() + kDayLength + kExtension.size() ||
      !name.starts_with(kDailyPrefix) || !name.ends_with(kExtension)) {
    return "";
  }
  const std::string day(name.substr(kDailyPrefix.size(), kDayLength));
  // Checks the shape, not the calendar: dashes at positions 4 and 7, digits elsewhere.
  for (size_t i = 0; i < day.size(); ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? day[i] != '-' : (day[i] < '0' || day[i] > '9')) return "";
  }
  return day;
}

std::vector<std::string> daily_backups_to_remove(std::vector<std::string> days) {
  // For YYYY-MM-DD, text order is date order.
  std::sort(days.begin(), days.end(), std::greater<>());
  // Without this, a day listed twice would take two of the places kept for the newest days.
  days.erase(std::unique(days.begin(), days.end()), days.end());
  std::vector<std::string> removed;
  std::set<long> weeks;
  // For the 30 days up to Wednesday 2026-12-16, the 10th to the 16th stay untouched; then 12-09,
  // 12-06, 11-29 and 11-22 each open a week and stay, and the other 19 are removed. The newest
  // seven do not count towards the weeks.
  for (size_t i = kDailyKept; i < days.size(); ++i) {
    const long week = week_of(days[i]);
    // Newest first: the first copy met in a week is that week's newest.
    if (weeks.size() < kWeeklyKept && weeks.insert(week).second) continue;
    removed.push_back(days[i]);
  }
  return removed;
}

FileError check_restorable(const fs::path& candidate, const std::vector<Migration>& migrations) {
  const Inspection inspection = inspect_database_file(candidate, migrations);
  // The copy is only read; a copy on a read-only disk is as good as any.
  if (inspection.error && inspection.error.problem != FileProblem::kReadOnly) return inspection.error;
  // The inspection accepts a missing file, since a new database could be created there; a restore
  // needs one that exists.
  std::error_code ec;
  if (!fs::is_regular_file(candidate, ec))
    return refused(FileProblem::kNotADatabase, candidate.string() + " is not a file");

  Result<std::unique_ptr<Connection>> opened = Connection::open_read_only(candidate);
  if (!opened.ok()) return refused(problem_of_sqlite_code(opened.failure().code), opened.error());
  sqlite3* db = opened.value()->handle();
  std::string error;
  const auto ours = count_of(
      db,
      "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('migration_ledger', 'invoices')",
      &error);
  if (!ours) return refused(FileProblem::kNotADatabase, error);
  if (*ours != 2)
    return refused(FileProblem::kNotADatabase, "the file is an SQLite database of another program");
  // An empty ledger means that no migration ever ran here, so there is nothing to restore.
  const auto applied = count_of(db, "SELECT count(*) FROM migration_ledger", &error);
  if (!applied || *applied == 0)
    return refused(FileProblem::kNotADatabase, "the file holds no Zellivant data");

  // Lists at most 20 problems; a sound file answers with the single row "ok".
  Result<Statement> check = Statement::prepare(db, "PRAGMA integrity_check(20)");
  if (!check.ok()) return refused(problem_of_sqlite_code(check.failure().code), check.error());
  std::string problems;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(check.value().get())) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.value().get(), 0));
    const std::string line = text != nullptr ? text : "";
    if (line != "ok") problems += (problems.empty() ? "" : "; ") + line;
  }
  // Any other end means the check broke off, so an empty problem list would prove nothing.
  if (rc != SQLITE_DONE)
    return refused(problem_of_sqlite_code(sqlite3_extended_errcode(db)), sqlite3_errmsg(db));
  if (!problems.empty()) return refused(FileProblem::kNotADatabase, "the file is damaged: " + problems);
  return {};
}

}  // namespace zellivant::store
