#include "host/export_files.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "host_test_support.h"
#include "store_test_support.h"

namespace zellivant::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The journal's shape: the kind of each column once, then the rows as plain values.
json journal_tables(size_t rows) {
  json table = {{"name", "Journal des ventes"},
                {"header", {"Date", "Numéro", "Client", "Total HT", "TVA"}},
                {"kinds", {"date", "text", "text", "money", "money"}},
                {"rows", json::array()}};
  for (size_t i = 0; i < rows; ++i) {
    table["rows"].push_back({"2026-12-01", "FAC-2026-" + std::to_string(i), "Épicerie", 12.5, 2.5});
  }
  json summary = {{"name", "A/B:C"},
                  {"header", {"Taux", "Total HT"}},
                  {"kinds", {"rate", "money"}},
                  {"rows", {{0.2, 12.5}, {"Total net", 12.5}}}};
  return json::array({table, summary});
}

TEST(ExportFileName, KeepsTheSuggestedNameInsideTheChosenFolder) {
  const struct {
    const char* suggested;
    ExportFormat format;
    const char* expected;
  } cases[] = {
      {"journal_2026-12-01_2026-12-31", ExportFormat::kCsv, "journal_2026-12-01_2026-12-31.csv"},
      {"journal", ExportFormat::kXlsx, "journal.xlsx"},
      {"../../etc/passwd", ExportFormat::kCsv, "_.._etc_passwd.csv"},
      {"/tmp/x", ExportFormat::kCsv, "_tmp_x.csv"},
      {"..", ExportFormat::kXlsx, "export.xlsx"},
      {"a\nb", ExportFormat::kCsv, "a_b.csv"},
      {"", ExportFormat::kCsv, "export.csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(export_file_name(c.suggested, c.format), c.expected) << c.suggested;
  EXPECT_EQ(export_format("csv"), ExportFormat::kCsv);
  EXPECT_EQ(export_format("pdf"), std::nullopt);
}

class ExportFilesTest : public ::testing::Test {
 protected:
  store::testing::TempDir scratch_;
  const fs::path folder_ = scratch_.path();
};

// What a spreadsheet would misread: separators, quotes and edge spaces inside a text, a text that would run
// as a formula (also where it stands in a column of figures, but not a date), amounts and rates in each
// language's way, a nil amount turned round, and the blank record between two tables.
TEST_F(ExportFilesTest, WritesACsvOfTheTablesInTheLanguagesWay) {
  const json tables = json::parse(R"json([
    {"name": "T", "header": ["A", "B; C", "D"], "kinds": ["text", "money", "date"],
     "rows": [["Dit \"Le Patron\"", "=HYPERLINK(\"x\")", "2026-12-01"],
              ["ligne\nsuivante", -1234.5, "-2026"],
              ["+212 600", null, null],
              [" Anfa", -0.0, 7],
              ["Anfa\u00a0", 0.005, "x"]]},
    {"name": "U", "header": ["Taux"], "kinds": ["rate"], "rows": [[0.055], [0.2], ["-Total"], [0.07000000001]]}
  ])json");
  const struct {
    CsvLanguage language;
    const char* expected;
  } cases[] = {
      {CsvLanguage::kFrench,
       "\xEF\xBB\xBF"
       "A;\"B; C\";D\r\n"
       "\"Dit \"\"Le Patron\"\"\";\"'=HYPERLINK(\"\"x\"\")\";2026-12-01\r\n"
       "\"ligne\nsuivante\";-1234,50;-2026\r\n"
       "'+212 600;;\r\n"
       "\" Anfa\";0,00;7\r\n"
       "\"Anfa\xC2\xA0\";0,01;x\r\n"
       "\r\n"
       "Taux\r\n5,5 %\r\n20 %\r\n'-Total\r\n7 %\r\n"},
      {CsvLanguage::kEnglish,
       "\xEF\xBB\xBF"
       "A;\"B; C\";D\r\n"
       "\"Dit \"\"Le Patron\"\"\";\"'=HYPERLINK(\"\"x\"\")\";2026-12-01\r\n"
       "\"ligne\nsuivante\";-1234.50;-2026\r\n"
       "'+212 600;;\r\n"
       "\" Anfa\";0.00;7\r\n"
       "\"Anfa\xC2\xA0\";0.01;x\r\n"
       "\r\n"
       "Taux\r\n5.5%\r\n20%\r\n'-Total\r\n7%\r\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(write_export(folder_ / "j.csv", {ExportFormat::kCsv, tables, nullptr, c.language}),
              std::nullopt);
    EXPECT_EQ(read_all(folder_ / "j.csv"), c.expected);
  }
  EXPECT_EQ(write_export(folder_ / "j.xlsx", {ExportFormat::kXlsx, journal_tables(3)}), std::nullopt);
  EXPECT_EQ(read_all(folder_ / "j.xlsx").substr(0, 2), "PK");
  EXPECT_EQ(names_in(folder_), (std::set<std::string>{"j.csv", "j.xlsx"})) << "no partial file is left";
}

// The write fails half-way through (the file-size limit stands in for a disk that fills up): the failure
// is reported, the earlier file of that name is whole, and nothing half-written is left beside it.
TEST_F(ExportFilesTest, AWriteThatFailsHalfWayLeavesTheEarlierFileWhole) {
  ASSERT_EQ(write_export(folder_ / "j.csv", {ExportFormat::kCsv, journal_tables(1)}), std::nullopt);
  ASSERT_EQ(write_export(folder_ / "j.xlsx", {ExportFormat::kXlsx, journal_tables(1)}), std::nullopt);
  const std::string earlier_csv = read_all(folder_ / "j.csv");
  const std::string earlier_book = read_all(folder_ / "j.xlsx");

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto csv = write_export(folder_ / "j.csv", {ExportFormat::kCsv, journal_tables(20'000)});
  const auto book = write_export(folder_ / "j.xlsx", {ExportFormat::kXlsx, journal_tables(20'000)});
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, previous_handler);

  ASSERT_NE(csv, std::nullopt);
  EXPECT_NE(csv->message.find("j.csv"), std::string::npos) << csv->message;
  ASSERT_NE(book, std::nullopt);
  EXPECT_EQ(read_all(folder_ / "j.csv"), earlier_csv);
  EXPECT_EQ(read_all(folder_ / "j.xlsx"), earlier_book);
  EXPECT_EQ(names_in(folder_), (std::set<std::string>{"j.csv", "j.xlsx"}));
}

// Through the page's commands, on the workers the window uses.
class ExportCommandsTest : public ExportFilesTest {
 protected:
  std::string chosen(const fs::path& path) {
    return app_.core().chosen_files().hold(path, FileUse::kWriteExport);
  }

  store::testing::TempDir config_;
  testing::CoreUnderTest app_{config_.path()};
};

TEST_F(ExportCommandsTest, WritesOnAWorkerWhileTheWindowAnswersOtherCalls) {
  std::optional<Outcome> written;
  app_.send(
      "write_export",
      {{"file", chosen(folder_ / "year.xlsx")}, {"format", "xlsx"}, {"tables", journal_tables(5'000).dump()}},
      [&written](Outcome outcome) { written = std::move(outcome); });
  // The dispatch came back before the workbook was written, and the window still answers the page.
  EXPECT_FALSE(written.has_value());
  const Outcome version = app_.call("plugin:app|version");
  EXPECT_TRUE(version.ok());
  EXPECT_FALSE(written.has_value());

  ASSERT_TRUE(app_.run_posted_until([&written] { return written.has_value(); }));
  ASSERT_TRUE(written->ok()) << written->error();
  EXPECT_EQ(json::parse(written->json()), (json{{"saved", "year.xlsx"}}));
  EXPECT_EQ(read_all(folder_ / "year.xlsx").substr(0, 2), "PK");
}

// A table may name the statement that reads its rows instead of carrying them: the host reads them from
// the page's database as it writes. A statement that would write is refused, a failing one reported, and
// neither leaves a file nor changes the data.
TEST_F(ExportCommandsTest, ReadsATablesRowsFromTheStatementItNames) {
  const std::string db = "sqlite:journal.db";
  ASSERT_TRUE(app_.call("plugin:sql|load", {{"db", db}}).ok());
  for (const char* statement :
       {"CREATE TABLE entries (day TEXT, number TEXT, amount REAL)",
        "INSERT INTO entries VALUES ('2026-12-01', 'FAC-1', 120.5), ('2026-12-02', 'AV-1', -20)"}) {
    ASSERT_TRUE(
        app_.call("plugin:sql|execute", {{"db", db}, {"query", statement}, {"values", json::array()}}).ok());
  }
  const auto tables = [&db](const std::string& query) {
    json table = {{"name", "Journal"},
                  {"header", {"Date", "Numéro", "Total"}},
                  {"kinds", {"date", "text", "money"}},
                  {"query", {{"db", db}, {"query", query}, {"values", {"2026-12-01"}}}}};
    return json::array({table}).dump();
  };
  const auto write = [&](const std::string& file, const std::string& query, const char* format = "xlsx") {
    return app_.value_of("write_export", {{"file", chosen(folder_ / file)},
                                          {"format", format},
                                          {"tables", tables(query)},
                                          {"language", "en"}});
  };

  const std::string reading = "SELECT day, number, amount FROM entries WHERE day >= $1 ORDER BY day";
  EXPECT_EQ(write("read.xlsx", reading), (json{{"saved", "read.xlsx"}}));
  EXPECT_EQ(read_all(folder_ / "read.xlsx").substr(0, 2), "PK");
  EXPECT_EQ(write("read.csv", reading, "csv"), (json{{"saved", "read.csv"}}));
  EXPECT_EQ(read_all(folder_ / "read.csv"),
            "\xEF\xBB\xBF"
            "Date;Num\xC3\xA9ro;Total\r\n2026-12-01;FAC-1;120.50\r\n2026-12-02;AV-1;-20.00\r\n");

  const struct {
    const char* query;
    const char* said;
  } refused[] = {
      {"DELETE FROM entries WHERE day >= $1", "must only read"},
      {"SELECT day FROM missing WHERE day >= $1", "no such table"},
      {"SELECT day FROM entries", "expects 0 values"},
  };
  for (const auto& c : refused) {
    for (const char* format : {"xlsx", "csv"}) {
      const json answer = write(std::string("refused.") + format, c.query, format);
      EXPECT_EQ(answer.value("failed", ""), "other") << c.query;
      EXPECT_NE(answer.value("message", "").find(c.said), std::string::npos) << answer;
    }
  }
  EXPECT_EQ(names_in(folder_), (std::set<std::string>{"read.xlsx", "read.csv"}));
  const json left =
      app_.value_of("plugin:sql|select", {{"db", db}, {"query", "SELECT COUNT(*) AS n FROM entries"}});
  EXPECT_EQ(left["rows"], json::parse("[[2]]"));
}

TEST_F(ExportCommandsTest, WritesOnlyIntoAFileTheUserChoseAndOnlyOnce) {
  const std::string handle = chosen(folder_ / "j.csv");
  const std::string for_restore = app_.core().chosen_files().hold(folder_ / "r.csv", FileUse::kRestoreFrom);
  const json csv = {{"format", "csv"}, {"tables", journal_tables(1).dump()}, {"language", "fr"}};
  const struct {
    json file;
    bool written;
  } cases[] = {
      {handle, true},       {handle, false},  // spent
      {"0123", false},                        // never chosen
      {for_restore, false},                   // chosen to read a backup from
      {nullptr, false},
  };
  for (const auto& c : cases) {
    json args = csv;
    args["file"] = c.file;
    const Outcome answer = app_.call("write_export", args);
    EXPECT_EQ(answer.ok(), c.written) << c.file;
    if (!c.written) {
      EXPECT_NE(answer.error().find("choose it again"), std::string::npos) << answer.error();
    }
  }
  EXPECT_EQ(names_in(folder_), (std::set<std::string>{"j.csv"}));
}

TEST_F(ExportCommandsTest, SaysWhyAFolderThatRefusesTheFileWasNotWritten) {
  // Root passes every permission check, but the kernel's own file systems refuse new files to everyone.
  fs::path refusing = "/sys";
  if (geteuid() != 0) {
    refusing = folder_ / "locked";
    fs::create_directory(refusing);
    fs::permissions(refusing, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const json answer = app_.value_of(
      "write_export",
      {{"file", chosen(refusing / "j.xlsx")}, {"format", "xlsx"}, {"tables", journal_tables(2).dump()}});
  EXPECT_TRUE(answer.value("failed", "") == "no-permission" || answer.value("failed", "") == "read-only")
      << answer;
  EXPECT_NE(answer.value("message", "").find((refusing / "j.xlsx").string()), std::string::npos) << answer;
  EXPECT_FALSE(fs::exists(refusing / "j.xlsx"));
  if (geteuid() != 0) {
    EXPECT_TRUE(names_in(refusing).empty());
    fs::permissions(refusing, fs::perms::owner_all);
  }
}

TEST_F(ExportCommandsTest, RefusesTablesThatAreNotAListOfTables) {
  for (const json& tables : {json("{"), json("{}"), json(json::array().dump()), json(42)}) {
    const Outcome answer = app_.call(
        "write_export", {{"file", chosen(folder_ / "j.xlsx")}, {"format", "xlsx"}, {"tables", tables}});
    if (answer.ok()) {
      EXPECT_EQ(json::parse(answer.json()).value("failed", ""), "other") << tables;
    } else {
      EXPECT_NE(answer.error().find("invalid arguments"), std::string::npos) << answer.error();
    }
  }
  // A CSV says which language its numbers are written in.
  for (const json& language : {json(nullptr), json("de")}) {
    const Outcome answer = app_.call("write_export", {{"file", chosen(folder_ / "j.csv")},
                                                      {"format", "csv"},
                                                      {"tables", journal_tables(1).dump()},
                                                      {"language", language}});
    ASSERT_FALSE(answer.ok()) << language;
    EXPECT_NE(answer.error().find("language must be fr or en"), std::string::npos) << answer.error();
  }
  EXPECT_TRUE(names_in(folder_).empty());
}

}  // namespace
}  // namespace zellivant::host
