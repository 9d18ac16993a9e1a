#include "host/export_files.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>

#include <xlsxwriter.h>

namespace zellivant::host {
namespace {

constexpr double kColumnWidth = 16;
constexpr double kTextColumnWidth = 28;

// A sheet name may not hold []:*?/\ and keeps to 31 characters (counted here in bytes, on the safe side).
std::string sheet_name(std::string name, size_t index) {
  for (char& c : name) {
    if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = ' ';
  }
  if (name.size() > 31) {
    name.resize(31);
    // Do not leave half of a multi-byte character at the end.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && (static_cast<unsigned char>(name.back()) & 0x80) != 0) name.pop_back();
  }
  if (name.empty()) name = "Sheet" + std::to_string(index + 1);
  return name;
}

std::optional<lxw_datetime> parse_date(const std::string& text) {
  lxw_datetime date{};
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d", &date.year, &date.month, &date.day) != 3) return std::nullopt;
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
  return date;
}

struct Formats {
  lxw_format* header;
  lxw_format* date;
  lxw_format* money;
  lxw_format* rate;
  lxw_format* fractional_rate;
};

Formats add_formats(lxw_workbook* book) {
  Formats formats{workbook_add_format(book), workbook_add_format(book), workbook_add_format(book),
                  workbook_add_format(book), workbook_add_format(book)};
  format_set_bold(formats.header);
  format_set_bottom(formats.header, LXW_BORDER_THIN);
  format_set_num_format(formats.date, "yyyy-mm-dd");
  format_set_num_format(formats.money, "#,##0.00");
  format_set_num_format(formats.rate, "0%");
  format_set_num_format(formats.fractional_rate, "0.0#%");
  return formats;
}

std::string text_of(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : ""; }

lxw_error write_cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const nlohmann::json& cell,
                     const Formats& formats) {
  const std::string kind = cell.is_object() ? text_of(cell.value("kind", nlohmann::json())) : "";
  const nlohmann::json value = cell.is_object() ? cell.value("value", nlohmann::json()) : nlohmann::json();
  if (kind == "money" && value.is_number()) {
    return worksheet_write_number(sheet, row, col, value.get<double>(), formats.money);
  }
  if (kind == "rate" && value.is_number()) {
    // A whole percent (the Moroccan rates) without decimals; another rate with the ones it has.
    const double percent = value.get<double>() * 100;
    const bool whole = std::abs(percent - std::round(percent)) < 1e-9;
    return worksheet_write_number(sheet, row, col, value.get<double>(),
                                  whole ? formats.rate : formats.fractional_rate);
  }
  if (kind == "date") {
    if (auto date = parse_date(text_of(value)))
      return worksheet_write_datetime(sheet, row, col, &*date, formats.date);
  }
  const std::string text = text_of(value);
  // Written as a string cell, so a text that looks like a formula stays text.
  return text.empty() ? LXW_NO_ERROR : worksheet_write_string(sheet, row, col, text.c_str(), nullptr);
}

Outcome write_workbook(const std::filesystem::path& path, const nlohmann::json& tables) {
  if (!tables.is_array() || tables.empty()) return Outcome::failure("the export has no table to write");
  lxw_workbook* book = workbook_new(path.c_str());
  if (book == nullptr) return Outcome::failure("cannot create " + path.string());
  const Formats formats = add_formats(book);
  lxw_error error = LXW_NO_ERROR;
  for (size_t index = 0; index < tables.size() && error == LXW_NO_ERROR; ++index) {
    const nlohmann::json& table = tables[index];
    if (!table.is_object()) continue;
    const std::string name = sheet_name(text_of(table.value("name", nlohmann::json())), index);
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
    if (sheet == nullptr) {
      error = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
      break;
    }
    const nlohmann::json header = table.value("header", nlohmann::json::array());
    const nlohmann::json rows = table.value("rows", nlohmann::json::array());
    for (size_t col = 0; col < header.size() && error == LXW_NO_ERROR; ++col) {
      error = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(col), text_of(header[col]).c_str(),
                                     formats.header);
      const bool text_column = !rows.empty() && rows[0].is_array() && col < rows[0].size() &&
                               rows[0][col].is_object() && rows[0][col].value("kind", "") == "text";
      worksheet_set_column(sheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                           text_column ? kTextColumnWidth : kColumnWidth, nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    for (size_t row = 0; row < rows.size() && error == LXW_NO_ERROR; ++row) {
      if (!rows[row].is_array()) continue;
      for (size_t col = 0; col < rows[row].size() && error == LXW_NO_ERROR; ++col) {
        error = write_cell(sheet, static_cast<lxw_row_t>(row + 1), static_cast<lxw_col_t>(col),
                           rows[row][col], formats);
      }
    }
  }
  const lxw_error closed = workbook_close(book);
  if (error == LXW_NO_ERROR) error = closed;
  if (error != LXW_NO_ERROR)
    return Outcome::failure(std::string("cannot write the workbook: ") + lxw_strerror(error));
  return Outcome::success(nullptr);
}

Outcome write_text(const std::filesystem::path& path, const nlohmann::json& content) {
  if (!content.is_string()) return Outcome::failure("the export has no text to write");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content.get_ref<const std::string&>();
  out.close();
  if (!out) return Outcome::failure("cannot write " + path.string());
  return Outcome::success(nullptr);
}

}  // namespace

std::optional<ExportFormat> export_format(std::string_view name) {
  if (name == "csv") return ExportFormat::kCsv;
  if (name == "xlsx") return ExportFormat::kXlsx;
  return std::nullopt;
}

std::string export_file_name(std::string_view suggested, ExportFormat format) {
  std::string name;
  for (char c : suggested) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    name += c;
  }
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
  if (name.empty()) name = "export";
  return name + (format == ExportFormat::kCsv ? ".csv" : ".xlsx");
}

Outcome write_export(const std::filesystem::path& path, ExportFormat format, const nlohmann::json& args) {
  std::filesystem::path partial = path;
  partial += ".part-" + std::to_string(::getpid());
  Outcome written = format == ExportFormat::kCsv
                        ? write_text(partial, args.value("content", nlohmann::json()))
                        : write_workbook(partial, args.value("tables", nlohmann::json()));
  std::error_code error;
  if (written.ok()) std::filesystem::rename(partial, path, error);
  if (!written.ok() || error) {
    std::filesystem::remove(partial, error);
    return written.ok() ? Outcome::failure("cannot write " + path.string()) : written;
  }
  return Outcome::success(nlohmann::json(path.filename().string()));
}

}  // namespace zellivant::host
