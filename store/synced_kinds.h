// The kinds of rows that travel between desktops and the cloud service: their tables, columns, value
// types and links. One table read by the desktop's gathering, validation, storing and placeholders and by
// the service, so that a column added by a migration is added here once (a test holds it to the schema).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zellivant::store {

enum class ValueType {
  kText,    // a JSON string
  kNumber,  // a JSON number
  kFlag,    // a JSON boolean or number, stored as 0/1
};

struct SyncedColumn {
  const char* name;
  ValueType type;
  // NOT NULL without a default in the schema: a received row must carry a value.
  bool required = false;
  // The key of the kind this column refers to (by id), or nullptr.
  const char* refers_to = nullptr;
};

// A column of a placeholder row: its value, where "{id}" stands for the missing row's id, "{today}" for
// the date and "{number}" for a document number no row holds yet.
struct PlaceholderValue {
  const char* column;
  const char* value;
};

struct SyncedKind {
  const char* key;    // in requests and replies
  const char* table;  // in the desktop's database
  // One of the seven kinds a desktop sends (users and workspaces only come from the service).
  bool sent;
  // Carries workspace_id; line items belong to their document's workspace.
  bool in_workspace;
  // The column that names a row to the user; nullptr: the document it belongs to (its invoice_id).
  const char* label;
  std::vector<SyncedColumn>
      columns;  // without the desktop's bookkeeping (is_dirty, last_synced_at, deleted_at)
  // Besides id, workspace_id, created_at and updated_at; empty: this kind gets no placeholder.
  std::vector<PlaceholderValue> placeholder;
};

// Received rows are stored in this order, so that what a row refers to is stored before it.
const std::vector<SyncedKind>& synced_kinds();

// The kind of that request key, or nullptr.
const SyncedKind* synced_kind(std::string_view key);

// The column of `kind` named `name`, or nullptr.
const SyncedColumn* synced_column(const SyncedKind& kind, std::string_view name);

// Why a row as it came over the wire cannot be taken: `reason` is missing_id (no text id) or invalid_row
// (`column` missing where required, or of another type).
struct RowProblem {
  std::string reason;
  std::string column;
};

// Checks `row` against its kind: an object with a text id and, unless it is a deletion (deleted_at set),
// each column of the kind either absent or of its type, the required ones present and not null. Members
// the kind does not know are left alone.
std::optional<RowProblem> check_row(const SyncedKind& kind, const nlohmann::json& row);

// Whether `row` is a deletion: deleted_at is set.
bool is_tombstone(const nlohmann::json& row);

// The id of the client that stands for any client this database does not know.
inline constexpr const char* kUnknownClientId = "unknown_client";
// The id of the user that stands for any user this database does not know.
inline constexpr const char* kUnknownUserId = "unknown_user";

// The columns only the desktop keeps: they mean nothing to another device.
inline constexpr const char* kTrackingColumns[] = {"is_dirty", "last_synced_at", "deleted_at"};

}  // namespace zellivant::store
