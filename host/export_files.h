// Report files: the CSV text the page wrote, or a workbook built here from the rows the page sends as
// data (a table per sheet, a header row, cells that say whether they are text, a date, an amount or a
// rate). The page never names a path: the file name it suggests is reduced to a plain name, and the
// folder comes from the desktop's save dialog (export_dialog.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "store/outcome.h"

namespace zellivant::host {

enum class ExportFormat { kCsv, kXlsx };

// "csv" or "xlsx"; nullopt for anything else.
std::optional<ExportFormat> export_format(std::string_view name);

// `suggested` as the plain name of a file in the chosen folder, with `format`'s extension: no folder
// part, no leading dot, no control characters; "export" when nothing is left.
std::string export_file_name(std::string_view suggested, ExportFormat format);

// Writes the export described by `args` ({"content": text} for CSV; {"tables": [{"name", "header",
// "rows"}]} for a workbook, each cell {"kind": "text"|"date"|"money"|"rate", "value"}) to `path`, through
// a temporary file beside it, so a failed write leaves an earlier file of that name whole.
Outcome write_export(const std::filesystem::path& path, ExportFormat format, const nlohmann::json& args);

}  // namespace zellivant::host
