// Report files, CSV or workbook, built here from the tables the page sends as data (a header row, the kind
// of each column: text, date, amount or rate, and the rows or the statement that reads them). How each
// kind of value is written into either format lives here; the page gives the words and the language. The
// page never names a path: it writes into a file the user chose in the desktop's save dialog
// (export_dialog.h), which the host holds under a handle (chosen_files.h). The writing runs on a worker,
// so a year of documents never stops the window.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/chosen_files.h"
#include "host/command_table.h"
#include "store/sql_bridge.h"

namespace zellivant::host {

enum class ExportFormat { kCsv, kXlsx };

// "csv" or "xlsx"; nullopt for anything else.
std::optional<ExportFormat> export_format(std::string_view name);

// `suggested` as the plain name of a file in the chosen folder, with `format`'s extension: no folder
// part, no leading dot, no control characters; "export" when nothing is left.
std::string export_file_name(std::string_view suggested, ExportFormat format);

// The language a CSV writes its numbers in: French with a decimal comma and "5,5 %", English with a
// decimal point and "5.5%".
enum class CsvLanguage { kFrench, kEnglish };

// "fr" or "en"; nullopt for anything else.
std::optional<CsvLanguage> csv_language(std::string_view name);

// What an export holds: its tables, [{"name", "header": [text], "kinds": ["text"|"date"|"money"|"rate"],
// "rows": [[value]]}], a sheet each in a workbook, one after the other in a CSV. A column's kind says how
// its numbers (amounts, rates) and its YYYY-MM-DD texts (dates) are written; a text in a column of
// figures stays text (the summary's label rows), null is an empty cell. A table may instead hold
// "query": {db, query, values}, a statement that only reads, whose result rows `database` gives (a year
// of documents is read as it is written, and never crosses the bridge).
//
// A CSV is UTF-8 with a byte-order mark (without it, spreadsheets on a French desktop read the accents
// wrongly), ";" between fields, CRLF between records and a blank record between the tables. Amounts have
// two decimals and no grouping, so that a spreadsheet reads them as numbers; a text that a spreadsheet
// would run as a formula (a client named "=..." that came from anywhere) gets a leading apostrophe.
struct ExportContent {
  ExportFormat format = ExportFormat::kCsv;
  nlohmann::json tables;
  store::SqlBridge* database = nullptr;
  CsvLanguage language = CsvLanguage::kFrench;
};

// Why an export was not written: "disk-full", "no-permission", "read-only" or "other" (the page words
// it), and the system's own text.
struct ExportFailure {
  std::string cause;
  std::string message;
};

// Writes `content` to `path` through a hidden file beside it, flushed to the disk and then renamed over
// `path`: a failure at any point leaves no file of that name but an earlier one, whole.
std::optional<ExportFailure> write_export(const std::filesystem::path& path, const ExportContent& content);

// Asks the user where to save a file suggested as `name`: the chosen path, or nullopt when they cancelled.
using AskExportPath = std::function<std::optional<std::filesystem::path>(const std::string& name)>;

// Registers "choose_export_file" (main thread). Arguments: "format" ("csv" or "xlsx") and "fileName" (a
// suggested name without extension). Result: {"file": a handle of `chosen` for kWriteExport, "name": the
// file's name}, or null when the user cancelled. The path comes from `ask`; with ZELLIVANT_EXPORT_FOLDER
// set (journeys and interface tests, which cannot drive a native dialog) it is the suggested name in that
// folder, and nobody is asked. `chosen` must outlive `table`'s use.
void register_choose_export_file(CommandTable& table, ChosenFiles& chosen, AskExportPath ask);

// Registers "write_export" (worker) with {"file": a handle of `chosen` for kWriteExport, "format": "csv" or
// "xlsx", "tables": the tables above as JSON text (a string crosses the bridge far faster than the same
// rows as values), and for a CSV "language": "fr" or "en"}, their queries run on `database`. Result:
// {"saved": file name} or {"failed": cause, "message": text}. `chosen` and `database` must outlive
// `table`'s use.
void register_export_commands(CommandTable& table, ChosenFiles& chosen, store::SqlBridge& database);

}  // namespace zellivant::host
