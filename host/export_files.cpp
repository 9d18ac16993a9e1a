#include "host/export_files.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>
#include <vector>

#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include "store/json_limits.h"

namespace zellivant::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kColumnWidth = 16;
constexpr double kTextColumnWidth = 28;
// Tables are a list of objects holding lists of rows; anything deeper is not an export.
constexpr store::JsonLimits kTablesLimits{.max_bytes = 1u << 30, .max_depth = 8};

enum class ColumnKind { kText, kDate, kMoney, kRate };

ColumnKind column_kind(const json& name) {
  const std::string text = name.is_string() ? name.get<std::string>() : "";
  if (text == "date") return ColumnKind::kDate;
  if (text == "money") return ColumnKind::kMoney;
  if (text == "rate") return ColumnKind::kRate;
  return ColumnKind::kText;
}

const json& member(const json& object, const char* name) {
  static const json kNull;
  const auto found = object.find(name);
  return found == object.end() ? kNull : *found;
}

std::string text_of(const json& value) { return value.is_string() ? value.get<std::string>() : ""; }

std::string cause_of_errno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "disk-full";
    case EACCES:
    case EPERM:
      return "no-permission";
    case EROFS:
      return "read-only";
    default:
      return "other";
  }
}

ExportFailure failure_of_errno(int error, const fs::path& path) {
  return {cause_of_errno(error), "cannot write " + path.string() + ": " + std::strerror(error)};
}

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

std::optional<lxw_datetime> parse_date(const char* text) {
  lxw_datetime date{};
  if (std::sscanf(text, "%4d-%2d-%2d", &date.year, &date.month, &date.day) != 3) return std::nullopt;
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
  return date;
}

// Made once per workbook: a format added per cell would make the file's style table grow with the rows.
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

// One value to write, from the page's rows or from a row of the database: nothing, a number or a text.
struct Cell {
  enum class Type { kEmpty, kNumber, kText } type = Type::kEmpty;
  double number = 0;
  const char* text = "";
};

Cell cell_of(const json& value) {
  if (value.is_number()) return {Cell::Type::kNumber, value.get<double>()};
  if (value.is_string()) return {Cell::Type::kText, 0, value.get_ref<const std::string&>().c_str()};
  return {};
}

Cell cell_of(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return {Cell::Type::kNumber, sqlite3_column_double(stmt, column)};
    case SQLITE_TEXT:
      return {Cell::Type::kText, 0, reinterpret_cast<const char*>(sqlite3_column_text(stmt, column))};
    default:
      return {};
  }
}

lxw_error write_cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const Cell& value, ColumnKind kind,
                     const Formats& formats) {
  if (value.type == Cell::Type::kNumber) {
    const double number = value.number;
    switch (kind) {
      case ColumnKind::kMoney:
        return worksheet_write_number(sheet, row, col, number, formats.money);
      case ColumnKind::kRate: {
        // A whole percent (the Moroccan rates) without decimals; another rate with the ones it has.
        const double percent = number * 100;
        const bool whole = std::abs(percent - std::round(percent)) < 1e-9;
        return worksheet_write_number(sheet, row, col, number,
                                      whole ? formats.rate : formats.fractional_rate);
      }
      default:
        return worksheet_write_number(sheet, row, col, number, nullptr);
    }
  }
  if (value.type != Cell::Type::kText) return LXW_NO_ERROR;
  if (kind == ColumnKind::kDate) {
    if (auto date = parse_date(value.text))
      return worksheet_write_datetime(sheet, row, col, &*date, formats.date);
  }
  // Written as a string cell, so a text that looks like a formula stays text.
  return value.text[0] == '\0' ? LXW_NO_ERROR : worksheet_write_string(sheet, row, col, value.text, nullptr);
}

// Hands `row` each row of `table` in turn, as its cells: its "rows", or those its "query" {db, query,
// values} reads from `database`. A failure of `row` ends the reading and is returned, as is a failed read.
Status each_table_row(const json& table, store::SqlBridge* database,
                      const std::function<Status(const std::vector<Cell>&)>& row) {
  std::vector<Cell> cells;
  if (const json& query = member(table, "query"); !query.is_null()) {
    if (database == nullptr) return Status::failure("no database to read the rows from");
    const Outcome read = database->each_row(query, [&](sqlite3_stmt* stmt) {
      cells.clear();
      for (int col = 0; col < sqlite3_column_count(stmt); ++col) cells.push_back(cell_of(stmt, col));
      return row(cells);
    });
    return read.ok() ? Status::success() : Status::failure(read.error());
  }
  const json& rows = member(table, "rows");
  if (!rows.is_array()) return Status::success();
  for (const json& values : rows) {
    if (!values.is_array()) continue;
    cells.clear();
    for (const json& value : values) cells.push_back(cell_of(value));
    if (Status handled = row(cells); !handled.ok()) return handled;
  }
  return Status::success();
}

std::vector<ColumnKind> column_kinds(const json& table) {
  std::vector<ColumnKind> kinds;
  if (const json& names = member(table, "kinds"); names.is_array()) {
    for (const json& kind : names) kinds.push_back(column_kind(kind));
  }
  return kinds;
}

ColumnKind kind_at(const std::vector<ColumnKind>& kinds, size_t col) {
  return col < kinds.size() ? kinds[col] : ColumnKind::kText;
}

// Why a sheet was not written: the library's error, or the reading of its rows that failed.
struct SheetFailure {
  lxw_error error = LXW_NO_ERROR;
  std::string reading;
  bool failed() const { return error != LXW_NO_ERROR || !reading.empty(); }
};

SheetFailure write_rows(lxw_worksheet* sheet, const json& table, const std::vector<ColumnKind>& kinds,
                        const Formats& formats, store::SqlBridge* database) {
  SheetFailure failure;
  lxw_row_t row = 1;
  const Status read = each_table_row(table, database, [&](const std::vector<Cell>& cells) {
    for (size_t col = 0; col < cells.size() && failure.error == LXW_NO_ERROR; ++col) {
      failure.error =
          write_cell(sheet, row, static_cast<lxw_col_t>(col), cells[col], kind_at(kinds, col), formats);
    }
    ++row;
    return failure.error == LXW_NO_ERROR ? Status::success() : Status::failure(lxw_strerror(failure.error));
  });
  if (!read.ok() && failure.error == LXW_NO_ERROR) failure.reading = read.error();
  return failure;
}

SheetFailure write_sheet(lxw_workbook* book, const json& table, size_t index, const Formats& formats,
                         store::SqlBridge* database) {
  if (!table.is_object()) return {};
  const std::string name = sheet_name(text_of(member(table, "name")), index);
  lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
  if (sheet == nullptr) return {LXW_ERROR_SHEETNAME_ALREADY_USED, ""};
  const json& header = member(table, "header");
  const std::vector<ColumnKind> kinds = column_kinds(table);
  // Columns first and then the rows in order: a workbook kept in constant memory writes each row out as
  // soon as the next one starts.
  for (size_t col = 0; col < kinds.size(); ++col) {
    worksheet_set_column(sheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                         kinds[col] == ColumnKind::kText ? kTextColumnWidth : kColumnWidth, nullptr);
  }
  lxw_error error = LXW_NO_ERROR;
  if (header.is_array()) {
    for (size_t col = 0; col < header.size() && error == LXW_NO_ERROR; ++col) {
      error = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(col), text_of(header[col]).c_str(),
                                     formats.header);
    }
  }
  worksheet_freeze_panes(sheet, 1, 0);
  if (error != LXW_NO_ERROR) return {error, ""};
  return write_rows(sheet, table, kinds, formats, database);
}

uint32_t le16(const unsigned char* bytes) { return bytes[0] | (bytes[1] << 8); }
uint32_t le32(const unsigned char* bytes) {
  return le16(bytes) | (static_cast<uint32_t>(le16(bytes + 2)) << 16);
}

bool read_at(std::FILE* in, uintmax_t offset, unsigned char* into, size_t count) {
  return std::fseek(in, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(into, 1, count, in) == count;
}

// Whether the deflated entry whose data start at `offset` inflates to `size` bytes ending in `ending`.
bool inflates_to_end(std::FILE* in, uintmax_t offset, uint32_t compressed, uint32_t size,
                     std::string_view ending) {
  if (std::fseek(in, static_cast<long>(offset), SEEK_SET) != 0) return false;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  std::vector<unsigned char> input(1 << 16);
  std::vector<unsigned char> output(1 << 18);
  std::string tail;
  uintmax_t produced = 0;
  int status = Z_OK;
  while (status == Z_OK && compressed > 0) {
    const size_t chunk = std::fread(input.data(), 1, std::min<size_t>(input.size(), compressed), in);
    if (chunk == 0) break;
    compressed -= static_cast<uint32_t>(chunk);
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(chunk);
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      status = inflate(&stream, Z_NO_FLUSH);
      const size_t made = output.size() - stream.avail_out;
      produced += made;
      tail.append(reinterpret_cast<const char*>(output.data()), made);
      if (tail.size() > ending.size()) tail.erase(0, tail.size() - ending.size());
    } while (status == Z_OK && stream.avail_out == 0);
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END && produced == size && tail == ending;
}

// Whether `file` is a whole workbook: a ZIP archive whose directory, where its last record says, lists
// entries that start where it says, and whose sheets inflate to their full size and end as a sheet ends.
// The library does not report every failed write (a full disk under its temporary files leaves a sheet
// cut short inside a sound archive), so the file itself is asked.
bool is_whole_workbook(const fs::path& file) {
  constexpr uint32_t kEndRecord = 0x06054b50;
  constexpr uint32_t kDirectoryEntry = 0x02014b50;
  constexpr uint32_t kLocalHeader = 0x04034b50;
  constexpr size_t kEndSize = 22;
  constexpr size_t kEntrySize = 46;
  constexpr size_t kLocalSize = 30;
  constexpr uint32_t kDeflated = 8;
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size < kEndSize) return false;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return false;
  unsigned char end[kEndSize];
  bool whole = read_at(in, size - kEndSize, end, kEndSize) && le32(end) == kEndRecord;
  const uint32_t entries = whole ? le16(end + 10) : 0;
  uintmax_t at = whole ? le32(end + 16) : 0;
  whole = whole && at + le32(end + 12) == size - kEndSize;
  for (uint32_t i = 0; whole && i < entries; ++i) {
    unsigned char entry[kEntrySize];
    unsigned char local[kLocalSize];
    whole = read_at(in, at, entry, kEntrySize) && le32(entry) == kDirectoryEntry;
    if (!whole) break;
    const uint32_t name_size = le16(entry + 28);
    std::string name(name_size, '\0');
    whole = read_at(in, at + kEntrySize, reinterpret_cast<unsigned char*>(name.data()), name_size) &&
            read_at(in, le32(entry + 42), local, kLocalSize) && le32(local) == kLocalHeader;
    if (whole && name.starts_with("xl/worksheets/sheet")) {
      const uintmax_t data = le32(entry + 42) + kLocalSize + le16(local + 26) + le16(local + 28);
      whole = le16(entry + 10) == kDeflated &&
              inflates_to_end(in, data, le32(entry + 20), le32(entry + 24), "</worksheet>");
    }
    at += kEntrySize + name_size + le16(entry + 30) + le16(entry + 32);
  }
  std::fclose(in);
  return whole;
}

// Writes the workbook of `tables` into `file`; `shown` is the name the user knows it by.
std::optional<ExportFailure> write_workbook(const fs::path& file, const json& tables, const fs::path& shown,
                                            store::SqlBridge* database) {
  lxw_workbook_options options{};
  // Rows go to a temporary file as they come instead of a tree of every cell in memory, and strings are
  // written in their cells instead of a table of every distinct one.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  if (book == nullptr) return ExportFailure{"other", "cannot start the workbook " + shown.string()};
  const Formats formats = add_formats(book);
  SheetFailure sheets;
  for (size_t index = 0; index < tables.size() && !sheets.failed(); ++index) {
    sheets = write_sheet(book, tables[index], index, formats, database);
  }
  lxw_error error = sheets.error;
  errno = 0;
  const lxw_error closed = workbook_close(book);
  const int system_error = closed != LXW_NO_ERROR ? errno : 0;
  if (!sheets.reading.empty())
    return ExportFailure{"other",
                         "cannot read the rows of the workbook " + shown.string() + ": " + sheets.reading};
  if (error == LXW_NO_ERROR) error = closed;
  if (error == LXW_NO_ERROR) {
    if (is_whole_workbook(file)) return std::nullopt;
    // Nothing said why; the likeliest cause is the disk, which the next write shows.
    return ExportFailure{"other",
                         "cannot write the workbook " + shown.string() + ": the file came out incomplete"};
  }
  if (system_error != 0) return failure_of_errno(system_error, shown);
  return ExportFailure{"other", "cannot write the workbook " + shown.string() + ": " + lxw_strerror(error)};
}

// A new hidden file beside `target` for the export to grow in, so that nobody opens it half-written under
// the chosen name; -1 with errno set when the folder refuses it.
int create_partial(const fs::path& target, fs::path* partial) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    *partial =
        target.parent_path() / ("." + target.filename().string() + ".part-" + std::to_string(g_random_int()));
    const int fd = ::open(partial->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// 0, or the errno of the write that failed.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

// The CSV of the tables, written to a file descriptor as its records are made.
class CsvWriter {
 public:
  CsvWriter(int fd, CsvLanguage language) : fd_(fd), language_(language) {}

  // 0, or the errno of the write that failed; nothing more is written after one.
  int error() const { return error_; }

  void table(const std::vector<std::string>& header) {
    if (!first_table_) end_record();
    first_table_ = false;
    for (size_t col = 0; col < header.size(); ++col) field(col, header[col]);
    end_record();
  }

  void row(const std::vector<Cell>& cells, const std::vector<ColumnKind>& kinds) {
    for (size_t col = 0; col < cells.size(); ++col) cell(col, cells[col], kind_at(kinds, col));
    end_record();
  }

  // Writes out what is held; the error, if any.
  int flush() {
    if (error_ == 0) error_ = write_all(fd_, buffer_);
    buffer_.clear();
    return error_;
  }

 private:
  static constexpr size_t kFlushAt = 1 << 16;

  void cell(size_t col, const Cell& value, ColumnKind kind) {
    if (value.type == Cell::Type::kNumber) return field(col, number_text(value.number, kind));
    if (value.type != Cell::Type::kText) return field(col, "");
    const std::string_view text = value.text;
    if (kind != ColumnKind::kDate && !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != text.npos)
      return field(col, "'" + std::string(text));
    field(col, text);
  }

  std::string number_text(double number, ColumnKind kind) const {
    const char decimal = language_ == CsvLanguage::kFrench ? ',' : '.';
    std::string text;
    if (kind == ColumnKind::kMoney) {
      text = fixed_text(number, 2);
      // A credit note's nil amount turned round is -0: no sign on what shows as nothing.
      if (text == "-0.00") text = "0.00";
    } else if (kind == ColumnKind::kRate) {
      // The percentage to two places, without the zeros that end it: 5.5, 20. (from_chars, unlike strtod,
      // reads the point whatever the desktop's locale.)
      const std::string places = fixed_text(number * 100, 2);
      double percent = 0;
      std::from_chars(places.data(), places.data() + places.size(), percent);
      text = shortest_text(percent);
      text += language_ == CsvLanguage::kFrench ? " %" : "%";
    } else {
      text = shortest_text(number);
    }
    std::replace(text.begin(), text.end(), '.', decimal);
    return text;
  }

  static std::string fixed_text(double number, int places) {
    char digits[400];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed, places);
    return std::string(digits, written.ptr);
  }

  static std::string shortest_text(double number) {
    if (number == 0) return "0";
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    return std::string(digits, written.ptr);
  }

  // Whether `text` begins or ends with white space, which a spreadsheet would drop from a bare field:
  // ASCII's, and the spaces of other scripts (U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F,
  // U+205F, U+3000, U+FEFF) as UTF-8.
  static bool has_edge_space(std::string_view text) {
    static constexpr std::string_view kWide[] = {
        "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
        "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87",
        "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
        "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\xEF\xBB\xBF"};
    if (text.empty()) return false;
    if (std::string_view(" \t\n\v\f\r").find(text.front()) != text.npos ||
        std::string_view(" \t\n\v\f\r").find(text.back()) != text.npos)
      return true;
    for (std::string_view space : kWide) {
      if (text.starts_with(space) || text.ends_with(space)) return true;
    }
    return false;
  }

  void field(size_t col, std::string_view text) {
    if (col > 0) buffer_ += ';';
    if (text.find_first_of(";\"\r\n") == text.npos && !has_edge_space(text)) {
      buffer_ += text;
      return;
    }
    buffer_ += '"';
    for (char c : text) {
      if (c == '"') buffer_ += '"';
      buffer_ += c;
    }
    buffer_ += '"';
  }

  void end_record() {
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushAt) flush();
  }

  int fd_;
  CsvLanguage language_;
  std::string buffer_ = "\xEF\xBB\xBF";
  bool first_table_ = true;
  int error_ = 0;
};

// Writes the CSV of `tables` into `fd`; `shown` is the name the user knows the file by.
std::optional<ExportFailure> write_csv(int fd, const json& tables, CsvLanguage language,
                                       const fs::path& shown, store::SqlBridge* database) {
  CsvWriter csv(fd, language);
  for (const json& table : tables) {
    if (!table.is_object()) continue;
    std::vector<std::string> header;
    if (const json& names = member(table, "header"); names.is_array()) {
      for (const json& name : names) header.push_back(text_of(name));
    }
    csv.table(header);
    const std::vector<ColumnKind> kinds = column_kinds(table);
    const Status read = each_table_row(table, database, [&](const std::vector<Cell>& cells) {
      csv.row(cells, kinds);
      return csv.error() == 0 ? Status::success() : Status::failure(std::strerror(csv.error()));
    });
    if (csv.error() != 0) return failure_of_errno(csv.error(), shown);
    if (!read.ok())
      return ExportFailure{"other",
                           "cannot read the rows of the CSV file " + shown.string() + ": " + read.error()};
  }
  if (const int error = csv.flush()) return failure_of_errno(error, shown);
  return std::nullopt;
}

}  // namespace

std::optional<ExportFormat> export_format(std::string_view name) {
  if (name == "csv") return ExportFormat::kCsv;
  if (name == "xlsx") return ExportFormat::kXlsx;
  return std::nullopt;
}

std::optional<CsvLanguage> csv_language(std::string_view name) {
  if (name == "fr") return CsvLanguage::kFrench;
  if (name == "en") return CsvLanguage::kEnglish;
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

std::optional<ExportFailure> write_export(const fs::path& path, const ExportContent& content) {
  fs::path partial;
  const int fd = create_partial(path, &partial);
  if (fd < 0) return failure_of_errno(errno, path);
  std::optional<ExportFailure> failed;
  if (!content.tables.is_array() || content.tables.empty()) {
    failed = ExportFailure{"other", "the export has no table to write"};
  } else if (content.format == ExportFormat::kCsv) {
    failed = write_csv(fd, content.tables, content.language, path, content.database);
  } else {
    // The library writes the file by its name; this descriptor stays open to flush what it wrote.
    failed = write_workbook(partial, content.tables, path, content.database);
  }
  // On the disk before it takes the chosen name: a full disk may only show here, and a crash after the
  // rename must not leave an empty file in place of the earlier one.
  if (!failed && ::fsync(fd) != 0) failed = failure_of_errno(errno, path);
  if (::close(fd) != 0 && !failed) failed = failure_of_errno(errno, path);
  std::error_code ec;
  if (!failed) {
    fs::rename(partial, path, ec);
    if (ec) failed = failure_of_errno(ec.value(), path);
  }
  if (failed) fs::remove(partial, ec);
  return failed;
}

void register_choose_export_file(CommandTable& table, ChosenFiles& chosen, AskExportPath ask) {
  table.add("choose_export_file", Execution::kMainThread, [&chosen, ask = std::move(ask)](const json& args) {
    const auto format = export_format(text_of(member(args, "format")));
    if (!format)
      return Outcome::failure("invalid arguments for choose_export_file: format must be csv or xlsx");
    const std::string name = export_file_name(text_of(member(args, "fileName")), *format);
    std::optional<fs::path> path;
    if (const char* folder = g_getenv("ZELLIVANT_EXPORT_FOLDER"); folder != nullptr && *folder != '\0') {
      path = fs::path(folder) / name;
    } else {
      path = ask(name);
    }
    if (!path) return Outcome::success(nullptr);
    const std::string file_name = path->filename().string();
    return Outcome::success(
        json{{"file", chosen.hold(std::move(*path), FileUse::kWriteExport)}, {"name", file_name}});
  });
}

void register_export_commands(CommandTable& table, ChosenFiles& chosen, store::SqlBridge& database) {
  table.add("write_export", Execution::kWorker, [&chosen, &database](const json& args) {
    const auto format = export_format(text_of(member(args, "format")));
    if (!format) return Outcome::failure("invalid arguments for write_export: format must be csv or xlsx");
    ExportContent content{*format, {}, &database};
    if (*format == ExportFormat::kCsv) {
      const auto language = csv_language(text_of(member(args, "language")));
      if (!language) return Outcome::failure("invalid arguments for write_export: language must be fr or en");
      content.language = *language;
    }
    const json& data = member(args, "tables");
    if (!data.is_string())
      return Outcome::failure("invalid arguments for write_export: the tables must be JSON text");
    const std::string& text = data.get_ref<const std::string&>();
    if (const Status within = store::check_json_limits(text, kTablesLimits); !within.ok())
      return Outcome::failure("invalid arguments for write_export: the tables are " + within.error());
    content.tables = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!content.tables.is_array())
      return Outcome::failure("invalid arguments for write_export: tables must be a JSON list");
    const json& handle = member(args, "file");
    const auto path =
        handle.is_string() ? chosen.take(handle.get<std::string>(), FileUse::kWriteExport) : std::nullopt;
    if (!path) return Outcome::failure("the file chosen for this export is no longer known: choose it again");
    if (const auto failed = write_export(*path, content))
      return Outcome::success(json{{"failed", failed->cause}, {"message", failed->message}});
    return Outcome::success(json{{"saved", path->filename().string()}});
  });
}

}  // namespace zellivant::host
