#include "host/export_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zellivant::host {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ExportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("zellivant-export-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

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

TEST_F(ExportFilesTest, WritesTheCsvTextAsItCame) {
  const std::string text =
      "\xEF\xBB\xBF"
      "Date;Client\r\n2026-12-01;\xC3\x89picerie\r\n";
  const Outcome written = write_export(folder_ / "j.csv", ExportFormat::kCsv, {{"content", text}});
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(written.json(), "\"j.csv\"");
  EXPECT_EQ(read_all(folder_ / "j.csv"), text);
}

TEST_F(ExportFilesTest, WritesAWorkbookAndLeavesAnEarlierFileWholeWhenAWriteFails) {
  const nlohmann::json tables = nlohmann::json::parse(R"([
    {"name": "Journal des ventes", "header": ["Date", "Montant"],
     "rows": [[{"kind": "date", "value": "2026-12-01"}, {"kind": "money", "value": -12.5}]]},
    {"name": "A/B:C", "header": ["Taux"], "rows": [[{"kind": "rate", "value": 0.2}]]}])");
  ASSERT_TRUE(write_export(folder_ / "j.xlsx", ExportFormat::kXlsx, {{"tables", tables}}).ok());
  const std::string book = read_all(folder_ / "j.xlsx");
  ASSERT_GT(book.size(), 4u);
  EXPECT_EQ(book.substr(0, 2), "PK");

  const Outcome refused =
      write_export(folder_ / "j.xlsx", ExportFormat::kXlsx, {{"tables", nlohmann::json::array()}});
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(read_all(folder_ / "j.xlsx"), book);
  EXPECT_FALSE(write_export(folder_ / "j.csv", ExportFormat::kCsv, nlohmann::json::object()).ok());
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 1u) << "no partial file is left behind";
}

}  // namespace
}  // namespace zellivant::host
