// Report files: the CSV text the page wrote, or a workbook built here from the rows the page sends as
// data (a table per sheet, a header row, the kind of each column: text, date, amount or rate). The page
// never names a path: it writes into a file the user chose in the desktop's save dialog
// (export_dialog.h), which the host holds under a handle (chosen_files.h). The writing runs on a worker,
// so a year of documents never stops the window.
#pragma once

#include <filesystem>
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

// What an export holds: for CSV the text as it goes to disk; for a workbook its tables,
// [{"name", "header": [text], "kinds": ["text"|"date"|"money"|"rate"], "rows": [[value]]}]. A column's
// kind says how its numbers (amounts, rates) and its YYYY-MM-DD texts (dates) are written; a text in a
// column of figures stays text (the summary's label rows), null is an empty cell. A table may instead
// hold "query": {db, query, values}, a statement that only reads, whose result rows `database` gives
// (a year of documents is read as it is written, and never crosses the bridge).
struct ExportContent {
  ExportFormat format = ExportFormat::kCsv;
  std::string text;
  nlohmann::json tables;
  store::SqlBridge* database = nullptr;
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

// Registers "write_export" (worker) with {"file": a handle of `chosen` for kWriteExport, "format": "csv" or
// "xlsx", and "content": the CSV text or "tables": the tables above as JSON text (a string crosses the
// bridge far faster than the same rows as values)}, their queries run on `database`. Result: {"saved":
// file name} or {"failed": cause, "message": text}. `chosen` and `database` must outlive `table`'s use.
void register_export_commands(CommandTable& table, ChosenFiles& chosen, store::SqlBridge& database);

}  // namespace zellivant::host
