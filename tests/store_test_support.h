// Shared fixtures of the store tests: a fresh temporary directory per test and a bridge whose main database
// is loaded and fully migrated in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "store/connection.h"
#include "store/migrations.h"
#include "store/outcome.h"
#include "store/sql_bridge.h"

namespace zellivant::store::testing {

using Json = nlohmann::ordered_json;

// Opens `path` as the bridge does, or read-only; records a failure and answers nullptr when it cannot.
inline std::unique_ptr<Connection> open_connection(const std::filesystem::path& path,
                                                   bool read_only = false) {
  Result<std::unique_ptr<Connection>> opened =
      read_only ? Connection::open_read_only(path) : Connection::open(path);
  EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
  return opened.ok() ? std::move(opened).value() : nullptr;
}

// Prepares `sql` on `db`; records a failure and answers an empty statement when it cannot.
inline Statement prepare_statement(sqlite3* db, const char* sql) {
  Result<Statement> prepared = Statement::prepare(db, sql);
  EXPECT_TRUE(prepared.ok()) << (prepared.ok() ? "" : prepared.error());
  return prepared.ok() ? std::move(prepared).value() : Statement();
}

// "" for success, else the failure's text, so that tables of cases compare results as text.
inline std::string error_text(const Status& status) { return status.ok() ? "" : status.error(); }

// The versions a migration run applied as "[1,2]", or "error: <text>".
inline std::string versions_text(const Result<std::vector<int64_t>>& applied) {
  return applied.ok() ? nlohmann::json(applied.value()).dump() : "error: " + applied.error();
}

// A directory that exists for the life of the object and is removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zellivant-store-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The reply of a successful outcome, parsed with member order kept; records a failure otherwise.
inline Json reply(const Outcome& outcome) {
  EXPECT_TRUE(outcome.ok()) << outcome.error();
  return outcome.ok() ? Json::parse(outcome.json()) : Json();
}

// The rows of a successful select as the page's client builds them from the reply ({columns, rows}): one
// object per row, members in column order; records a failure otherwise.
inline Json records(const Outcome& outcome) {
  const Json answer = reply(outcome);
  Json records = Json::array();
  if (!answer.is_object()) return records;
  const Json& columns = answer.at("columns");
  for (const Json& values : answer.at("rows")) {
    Json record = Json::object();
    for (size_t i = 0; i < columns.size(); ++i) record[columns[i].get<std::string>()] = values.at(i);
    records.push_back(std::move(record));
  }
  return records;
}

// The error text of a failed outcome; records a failure when it succeeded.
inline std::string error_of(const Outcome& outcome) {
  EXPECT_FALSE(outcome.ok()) << "unexpected success: " << outcome.json();
  return outcome.ok() ? std::string() : outcome.error();
}

inline constexpr const char* kDb = "sqlite:local_erp.db";

// A bridge on a configuration directory that does not exist yet, with the built-in migrations loaded.
class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() : config_dir_(temp_.path() / "config" / "com.zellivant.desktop"), bridge_(config_dir_) {}

  void SetUp() override {
    bridge_.register_migrations(kDb, builtin_migrations());
    ASSERT_TRUE(bridge_.load({{"db", kDb}}).ok());
  }

  Outcome run(const std::string& sql, nlohmann::json values = nlohmann::json::array()) {
    return bridge_.execute({{"db", kDb}, {"query", sql}, {"values", std::move(values)}});
  }
  Outcome query(const std::string& sql, nlohmann::json values = nlohmann::json::array()) {
    return bridge_.select({{"db", kDb}, {"query", sql}, {"values", std::move(values)}});
  }
  // Runs a statement that must succeed.
  void must(const std::string& sql, nlohmann::json values = nlohmann::json::array()) {
    const Outcome outcome = run(sql, std::move(values));
    ASSERT_TRUE(outcome.ok()) << sql << ": " << outcome.error();
  }
  Json rows(const std::string& sql, nlohmann::json values = nlohmann::json::array()) {
    return records(query(sql, std::move(values)));
  }

  TempDir temp_;
  std::filesystem::path config_dir_;
  SqlBridge bridge_;
};

}  // namespace zellivant::store::testing
