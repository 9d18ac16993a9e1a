/*
 * Holds the fixed table of synced row kinds and answers lookups and validity checks from it.
 * make_kinds builds the table once, on the first call of synced_kinds, and the lookup by key hands
 * out pointers into that one vector. check_row walks a kind's columns against a received JSON row
 * and reports the first that does not fit, while a row marked as deleted passes on its id alone.
 */
#include "store/synced_kinds.h"

namespace zellivant::store {
namespace {

constexpr ValueType T = ValueType::kText;
constexpr ValueType N = ValueType::kNumber;
constexpr ValueType F = ValueType::kFlag;
// Spells out the third field of a column; an optional column that refers to another kind writes
// false there, as commercial_id does.
constexpr bool kRequired = true;

// The entries are positional: key, table, sent, in_workspace, label, columns, placeholder. Two
// neighbouring booleans swapped by mistake would still compile. The order of kinds matters, since
// users, commerciaux and livreurs come before the clients and invoices that refer to them, and
// invoices before lineItems and payments. The links from invoices to invoices cannot be settled by
// that order, so a row may name an invoice that comes later in the same list.
std::vector<SyncedKind> make_kinds() {
  return {
      {"users",
       "users",
       false,
       false,
       "name",
       {{"id", T, kRequired},
        {"name", T},
        {"email", T, kRequired},
        {"created_at", T, kRequired},
        {"updated_at", T, kRequired},
        {"image", T}},
       {{"name", "Collaborator"}, {"email", "collaborator_{id}@placeholder.zellivant.invalid"}}},
      {"commerciaux",
       "commerciaux",
       true,
       true,
       "name",
       {{"id", T, kRequired},
        {"workspace_id", T, kRequired},
        {"name", T, kRequired},
        {"email", T},
        {"phone", T},
        {"commission_rate", N},
        {"is_active", F},
        {"created_at", T, kRequired},
        {"updated_at", T, kRequired}},
       {{"name", "Unknown Rep"}, {"commission_rate", "0.0"}}},
      {"livreurs",
       "livreurs",
       true,
       true,
       "name",
       {{"id", T, kRequired},
        {"workspace_id", T, kRequired},
        {"name", T, kRequired},
        {"phone", T},
        {"license_plate", T},
        {"is_active", F},
        {"created_at", T, kRequired},
        {"updated_at", T, kRequired}},
       {{"name", "Unknown Driver"}}},
      {"clients",
       "clients",
       true,
       true,
       "name",
       {{"id", T, kRequired},
        {"user_id", T, kRequired, "users"},
        {"workspace_id", T, kRequired},
        {"name", T, kRequired},
        {"email", T, kRequired},
        {"phone", T},
        {"website", T},
        {"ice", T},
        {"identifiantFiscal", T},
        {"registreCommerce", T},
        {"taxeProfessionnelle", T},
        {"address", T},
        {"city", T},
        {"state", T},
        {"zip_code", T},
        {"country", T},
        {"company_name", T},
        {"tax_number", T},
        {"notes", T},
        {"status", T},
        {"tags", T},
        {"commercial_id", T, false, "commerciaux"},
        {"created_at", T, kRequired},
        {"updated_at", T, kRequired},
        {"last_contact", T}},
       {{"user_id", kUnknownUserId},
        {"name", "Unknown Client"},
        {"email", "unknown_client_{id}@placeholder.zellivant.invalid"}}},
      {"products",
       "products",
       true,
       true,
       "designation",
       {{"id", T, kRequired},
        {"workspace_id", T, kRequired},
        {"sku", T, kRequired},
        {"designation", T, kRequired},
        {"base_price_ht", N, kRequired},
        {"vat_rate", N},
        {"unit", T},
        {"stock", N},
        {"is_active", F},
        {"created_at", T, kRequired},
        {"updated_at", T, kRequired}},
       {}},
      {"invoices",
       "invoices",
       true,
       true,
       "invoice_number",
       {{"id", T, kRequired},
        {"user_id", T, kRequired, "users"},
        {"client_id", T, kRequired, "clients"},
        {"workspace_id", T, kRequired},
        {"template_id", T},
        {"document_type", T},
        {"invoice_number", T, kRequired},
        {"title", T},
        {"description", T},
        {"issue_date", T, kRequired},
        {"due_date", T},
        {"paid_date", T},
        {"subtotal", N},
        {"tax_amount", N},
        {"discount_amount", N},
        {"total", N},
        {"currency", T},
        {"tax_rate", N},
        {"status", T},
        {"payment_status", T},
        {"sent_at", T},
        {"viewed_at", T},
        {"reminder_sent", F},
        {"notes", T},
        {"terms", T},
        {"tags", T},
        {"commercial_id", T, false, "commerciaux"},
        {"commission_rate", N},
        {"commission_amount", N},
        {"created_at", T, kRequired},
        {"updated_at", T, kRequired},
        {"demo_irn", T},
        {"demo_qr_png", T},
        {"demo_irn_created_at", T},
        {"irn_manual", T},
        {"irn_manual_at", T},
        {"original_invoice_id", T, false, "invoices"},
        {"consolidated_invoice_id", T, false, "invoices"},
        {"converted_from_id", T, false, "invoices"},
        {"template_name", T},
        {"livreur_id", T, false, "livreurs"},
        {"livreur_name", T},
        {"livreur_plate", T}},
       {{"user_id", kUnknownUserId},
        {"client_id", kUnknownClientId},
        {"invoice_number", "{number}"},
        {"issue_date", "{today}"}}},
      {"lineItems",
       "line_items",
       true,
       false,
       nullptr,
       {{"id", T, kRequired},
        {"invoice_id", T, kRequired, "invoices"},
        {"description", T, kRequired},
        {"quantity", N},
        {"unit_price", N, kRequired},
        {"amount", N},
        {"sku", T},
        {"unit", T},
        {"vat_rate", N},
        {"notes", T},
        {"source_bl_number", T},
        {"source_bl_date", T},
        {"created_at", T, kRequired},
        {"updated_at", T, kRequired}},
       {}},
      {"payments",
       "payments",
       true,
       true,
       nullptr,
       {{"id", T, kRequired},
        {"invoice_id", T, kRequired, "invoices"},
        {"client_id", T, kRequired, "clients"},
        {"user_id", T, kRequired, "users"},
        {"workspace_id", T, kRequired},
        {"amount", N, kRequired},
        {"currency", T},
        {"method", T, kRequired},
        {"status", T},
        {"transaction_id", T},
        {"gateway", T},
        {"gateway_data", T},
        {"notes", T},
        {"cheque_number", T},
        {"bank_name", T},
        {"drawer_name", T},
        {"due_date", T},
        {"deposit_status", T},
        {"commercial_id", T, false, "commerciaux"},
        {"commission_earned", N},
        {"created_at", T, kRequired},
        {"updated_at", T, kRequired},
        {"processed_at", T}},
       {}},
  };
}

}  // namespace

const std::vector<SyncedKind>& synced_kinds() {
  // Built once, even if several threads make the first call, and not changed afterwards, so
  // pointers and references into it hold for the rest of the run.
  static const std::vector<SyncedKind> kinds = make_kinds();
  return kinds;
}

// Compares the request key, not the table name: "lineItems" is found and "line_items" gives
// nullptr.
const SyncedKind* synced_kind(std::string_view key) {
  for (const SyncedKind& kind : synced_kinds()) {
    if (key == kind.key) return &kind;
  }
  return nullptr;
}

bool is_tombstone(const nlohmann::json& row) {
  const auto it = row.find("deleted_at");
  // Absent, null and the empty text mean a live row; a value of another type counts as set. find
  // gives end() on JSON that is not an object, so such input is no tombstone.
  return it != row.end() && !it->is_null() && *it != "";
}

std::optional<RowProblem> check_row(const SyncedKind& kind, const nlohmann::json& row) {
  if (!row.is_object()) return RowProblem{"missing_id", ""};
  const auto id = row.find("id");
  // The type is tested first because get_ref throws on a value that is not a string.
  if (id == row.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
    return RowProblem{"missing_id", ""};
  // A deletion needs its id and nothing else, so its other columns are not looked at, even
  // mistyped ones.
  if (is_tombstone(row)) return std::nullopt;
  // Columns are taken in table order and the first problem ends the check. A products row with
  // only an id passes "id" and fails at the next column with invalid_row and "workspace_id".
  for (const SyncedColumn& column : kind.columns) {
    const auto value = row.find(column.name);
    // Null counts as absent: an optional column may carry it, a required one may not.
    if (value == row.end() || value->is_null()) {
      if (column.required) return RowProblem{"invalid_row", column.name};
      continue;
    }
    bool fits = false;
    switch (column.type) {
      case ValueType::kText:
        fits = value->is_string();
        break;
      case ValueType::kNumber:
        // Integers and fractions both fit, but the text "12.5" is refused rather than converted.
        fits = value->is_number();
        break;
      case ValueType::kFlag:
        // Both true and 1 fit; the text "true" does not.
        fits = value->is_boolean() || value->is_number();
        break;
    }
    if (!fits) return RowProblem{"invalid_row", column.name};
  }
  return std::nullopt;
}

// The pointer leads into kind.columns and lasts as long as that kind. Bookkeeping names such as
// is_dirty are not in the table and give nullptr.
const SyncedColumn* synced_column(const SyncedKind& kind, std::string_view name) {
  for (const SyncedColumn& column : kind.columns) {
    if (name == column.name) return &column;
  }
  return nullptr;
}

}  // namespace zellivant::store
