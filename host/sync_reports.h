// What a synchronisation run tells the page while it works: its steps and its notes, as codes with data.
// The page holds the words for them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace zellivant::host {

// A step of a run: its code and how far the run is, in percent.
struct SyncStep {
  const char* code;
  int percent;
};

inline constexpr SyncStep kStepHistory{"history", 5};
inline constexpr SyncStep kStepGather{"gather", 10};
inline constexpr SyncStep kStepUpload{"upload", 30};
inline constexpr SyncStep kStepApply{"apply", 50};
inline constexpr SyncStep kStepClean{"clean", 75};
inline constexpr SyncStep kStepFinalize{"finalize", 90};
inline constexpr SyncStep kStepDone{"done", 100};

// A noteworthy event of a run, for the developer console: what happened, to which row (its local table and
// id; both empty when to none), and what else the page needs to tell it.
struct SyncNote {
  std::string kind;  // one of the constants below
  std::string table;
  std::string id;
  nlohmann::json detail = nlohmann::json::object();

  // {"kind", "table", "id", ...detail}
  nlohmann::json to_json() const {
    nlohmann::json value = detail;
    value["kind"] = kind;
    value["table"] = table;
    value["id"] = id;
    return value;
  }
};

// A row the answer refers to was missing here and a placeholder took its place.
inline constexpr const char* kNotePlaceholder = "placeholder";
// A row changed here while the request was out keeps its local version and goes next time.
inline constexpr const char* kNoteKeptLocal = "kept_local";
// A deleted row others still refer to stays hidden until they are gone.
inline constexpr const char* kNoteDeletionKept = "deletion_kept";
// A document of this desktop took the next free number: detail {from, to}.
inline constexpr const char* kNoteRenumbered = "renumbered";
// The service could not be reached: detail {text}.
inline constexpr const char* kNoteFetchFailed = "fetch_failed";

}  // namespace zellivant::host
