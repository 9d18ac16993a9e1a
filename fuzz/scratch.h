// What every fuzz target starts from: a temporary folder that lives as long as the process, and a SQL
// bridge whose application database in it is loaded and fully migrated.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/migrations.h"
#include "store/sql_bridge.h"

namespace zellivant::fuzzing {

inline constexpr const char* kDatabaseUrl = "sqlite:local_erp.db";

// A fresh folder under the system's temporary folder, removed when the process ends normally.
inline const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zellivant-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch_dir(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// A bridge on `scratch_dir()/name` with the application's database loaded; aborts when it cannot be.
inline store::SqlBridge& migrated_bridge(const std::string& name) {
  auto* bridge = new store::SqlBridge(scratch_dir() / name);
  bridge->register_migrations(kDatabaseUrl, store::builtin_migrations());
  if (!bridge->load({{"db", kDatabaseUrl}}).ok()) std::abort();
  return *bridge;
}

// Runs a statement the fixture needs; aborts when it fails.
inline void must(store::SqlBridge& bridge, const std::string& sql) {
  if (!bridge.execute({{"db", kDatabaseUrl}, {"query", sql}, {"values", nlohmann::json::array()}}).ok()) {
    std::abort();
  }
}

}  // namespace zellivant::fuzzing
