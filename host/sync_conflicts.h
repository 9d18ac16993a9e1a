// The local list of synchronisation conflicts: rows a run could not store or the service refused, with
// the reason, until a later run stores or delivers them or the user resolves them.
#pragma once

#include <set>
#include <string>
#include <tuple>
#include <utility>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

namespace zellivant::host {

enum class Direction { kReceived, kSent };

struct Conflict {
  Conflict(std::string kind_key, std::string id, Direction way, std::string code)
      : kind(std::move(kind_key)), row_id(std::move(id)), direction(way), reason(std::move(code)) {}

  std::string kind;  // request key
  std::string row_id;
  Direction direction;
  std::string reason;  // a code; the interface has the words
  nlohmann::json detail = nlohmann::json::object();
  std::string label;
  nlohmann::json theirs;  // null: none
};

// The conflicts of one workspace, written inside the caller's transactions.
class ConflictLog {
 public:
  ConflictLog(sqlite3* db, std::string workspace_id, std::string now);

  // Adds or replaces the entry of that row and direction.
  void record(const Conflict& conflict);
  // Drops the entry of a row that was stored or delivered (cheap when it has none).
  void clear(const std::string& kind, const std::string& row_id, Direction direction);
  // The workspace's open entries.
  int count();

 private:
  sqlite3* db_;
  std::string workspace_id_;
  std::string now_;
  // The entries open when the run began, and those recorded since: (kind, row id, direction).
  std::set<std::tuple<std::string, std::string, int>> open_;
};

}  // namespace zellivant::host
