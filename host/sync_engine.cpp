#include "host/sync_engine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/connection.h"
#include "store/json_writer.h"

namespace zellivant::host {

const char* const kSignInAgainText =
    "Session expirée : déconnectez-vous puis reconnectez-vous. / "
    "Session expired: sign out and sign in again.";

namespace {

using Json = nlohmann::json;
using store::Statement;

// Placeholder e-mail addresses live under a domain that can never be delivered to.
constexpr const char* kPlaceholderDomain = "@placeholder.zellivant.invalid";

// A refusal that stops the run with the database's own text.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The seven synchronised tables in gathering order, with the key each takes in the request.
struct SentTable {
  const char* table;
  const char* key;
  const char* noun;  // in console lines
};
constexpr SentTable kSentTables[] = {
    {"clients", "clients", "Client"},
    {"products", "products", "Product"},
    {"livreurs", "livreurs", "Livreur"},
    {"invoices", "invoices", "Invoice"},
    {"line_items", "lineItems", "Line item"},
    {"payments", "payments", "Payment"},
    {"commerciaux", "commerciaux", "Commercial"},
};

// The members read from each received kind, stored under the column of the same name.
const std::vector<const char*> kCommerciaux = {"id",        "workspace_id", "name",
                                               "email",     "phone",        "commission_rate",
                                               "is_active", "created_at",   "updated_at"};
const std::vector<const char*> kLivreurs = {
    "id", "workspace_id", "name", "phone", "license_plate", "is_active", "created_at", "updated_at"};
const std::vector<const char*> kClients = {"id",
                                           "user_id",
                                           "workspace_id",
                                           "name",
                                           "email",
                                           "phone",
                                           "website",
                                           "ice",
                                           "identifiantFiscal",
                                           "registreCommerce",
                                           "taxeProfessionnelle",
                                           "address",
                                           "city",
                                           "state",
                                           "zip_code",
                                           "country",
                                           "company_name",
                                           "tax_number",
                                           "notes",
                                           "status",
                                           "tags",
                                           "commercial_id",
                                           "created_at",
                                           "updated_at",
                                           "last_contact"};
const std::vector<const char*> kProducts = {
    "id",   "workspace_id", "sku",       "designation", "base_price_ht", "vat_rate",
    "unit", "stock",        "is_active", "created_at",  "updated_at"};
const std::vector<const char*> kInvoices = {"id",
                                            "user_id",
                                            "client_id",
                                            "workspace_id",
                                            "template_id",
                                            "document_type",
                                            "invoice_number",
                                            "title",
                                            "description",
                                            "issue_date",
                                            "due_date",
                                            "paid_date",
                                            "subtotal",
                                            "tax_amount",
                                            "discount_amount",
                                            "total",
                                            "currency",
                                            "tax_rate",
                                            "status",
                                            "payment_status",
                                            "sent_at",
                                            "viewed_at",
                                            "reminder_sent",
                                            "notes",
                                            "terms",
                                            "tags",
                                            "commercial_id",
                                            "commission_rate",
                                            "commission_amount",
                                            "created_at",
                                            "updated_at",
                                            "demo_irn",
                                            "demo_qr_png",
                                            "demo_irn_created_at",
                                            "irn_manual",
                                            "irn_manual_at",
                                            "original_invoice_id",
                                            "consolidated_invoice_id",
                                            "converted_from_id",
                                            "template_name",
                                            "livreur_id",
                                            "livreur_name",
                                            "livreur_plate"};
const std::vector<const char*> kLineItems = {
    "id",   "invoice_id", "description", "quantity",         "unit_price",     "amount",     "sku",
    "unit", "vat_rate",   "notes",       "source_bl_number", "source_bl_date", "created_at", "updated_at"};
const std::vector<const char*> kPayments = {
    "id",          "invoice_id",   "client_id",      "user_id",       "workspace_id",
    "amount",      "currency",     "method",         "status",        "transaction_id",
    "gateway",     "gateway_data", "notes",          "cheque_number", "bank_name",
    "drawer_name", "due_date",     "deposit_status", "commercial_id", "commission_earned",
    "created_at",  "updated_at",   "processed_at"};
const std::vector<const char*> kUsers = {"id", "name", "email", "created_at", "updated_at", "image"};
const std::vector<const char*> kWorkspaces = {"id",
                                              "name",
                                              "type",
                                              "description",
                                              "avatar",
                                              "ice",
                                              "identifiantFiscal",
                                              "registreCommerce",
                                              "taxeProfessionnelle",
                                              "address",
                                              "city",
                                              "is_default",
                                              "is_active",
                                              "created_at",
                                              "updated_at"};

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

Statement prepare(sqlite3* db, const std::string& sql) {
  Result<Statement> statement = Statement::prepare(db, sql);
  if (!statement.ok()) throw std::runtime_error(statement.error());
  return std::move(statement).value();
}

void bind_text(Statement& s, int index, const std::string& text) {
  sqlite3_bind_text(s.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A received value as SQLite takes it: flags as 0/1, structured values as their JSON text.
void bind_json(Statement& s, int index, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      sqlite3_bind_null(s.get(), index);
      break;
    case Json::value_t::string:
      bind_text(s, index, value.get_ref<const std::string&>());
      break;
    case Json::value_t::boolean:
      sqlite3_bind_int(s.get(), index, value.get<bool>() ? 1 : 0);
      break;
    case Json::value_t::number_integer:
      sqlite3_bind_int64(s.get(), index, value.get<int64_t>());
      break;
    case Json::value_t::number_unsigned:
      sqlite3_bind_int64(s.get(), index, static_cast<int64_t>(value.get<uint64_t>()));
      break;
    case Json::value_t::number_float:
      sqlite3_bind_double(s.get(), index, value.get<double>());
      break;
    default:
      bind_text(s, index, value.dump());
      break;
  }
}

// Steps a write; a refusal carries the database's text and stops the run.
void step_write(sqlite3* db, Statement& s) {
  const int rc = sqlite3_step(s.get());
  sqlite3_reset(s.get());
  sqlite3_clear_bindings(s.get());
  if (rc != SQLITE_DONE) throw Refusal(sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw Refusal(text);
  }
}

// One transaction per kind: what was stored before a refusal stays stored (storing is idempotent, the
// next run repeats the rest), but thousands of rows do not pay one commit each.
class Batch {
 public:
  explicit Batch(sqlite3* db) : db_(db) { exec(db_, "BEGIN IMMEDIATE"); }
  ~Batch() {
    if (open_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }
  void commit() {
    open_ = false;
    exec(db_, "COMMIT");
  }

 private:
  sqlite3* db_;
  bool open_ = true;
};

std::string text_of(const Json& row, const char* member) {
  auto it = row.find(member);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A value read from the database, kept to recognise the row later.
struct Cell {
  int type = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0;
  std::string text;
};

struct SnapshotRow {
  std::string id;
  bool deleted = false;
  std::vector<Cell> cells;
};

struct Snapshot {
  std::vector<std::string> columns;
  std::vector<SnapshotRow> rows;
};

// Creates the rows that received rows refer to but this database lacks.
class Placeholders {
 public:
  Placeholders(sqlite3* db, const SyncRun& run) : db_(db), run_(run) {}

  void user(const std::string& id) {
    if (id.empty() || known(users_, "users", id)) return;
    note("User", id);
    const std::string now = run_.now();
    Statement& s = statement(
        "INSERT INTO users (id, name, email, created_at, updated_at) VALUES (?1, "
        "'Collaborator', ?2, ?3, ?3)");
    bind_text(s, 1, id);
    bind_text(s, 2, "collaborator_" + id + kPlaceholderDomain);
    bind_text(s, 3, now);
    step_write(db_, s);
  }

  void client(const std::string& id) {
    if (id.empty() || known(clients_, "clients", id)) return;
    user("unknown_user");
    note("Client", id);
    Statement& s = statement(
        "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at) "
        "VALUES (?1, 'unknown_user', ?2, 'Unknown Client', ?3, ?4, ?4)");
    bind_text(s, 1, id);
    bind_text(s, 2, run_.workspace_id);
    bind_text(s, 3, "unknown_client_" + id + kPlaceholderDomain);
    bind_text(s, 4, run_.now());
    step_write(db_, s);
  }

  void driver(const std::string& id) {
    if (id.empty() || known(drivers_, "livreurs", id)) return;
    note("Livreur", id);
    Statement& s = statement(
        "INSERT INTO livreurs (id, workspace_id, name, created_at, updated_at) "
        "VALUES (?1, ?2, 'Unknown Driver', ?3, ?3)");
    bind_text(s, 1, id);
    bind_text(s, 2, run_.workspace_id);
    bind_text(s, 3, run_.now());
    step_write(db_, s);
  }

  void representative(const std::string& id) {
    if (id.empty() || known(representatives_, "commerciaux", id)) return;
    note("Commercial", id);
    Statement& s = statement(
        "INSERT INTO commerciaux (id, workspace_id, name, commission_rate, created_at, "
        "updated_at) VALUES (?1, ?2, 'Unknown Rep', 0.0, ?3, ?3)");
    bind_text(s, 1, id);
    bind_text(s, 2, run_.workspace_id);
    bind_text(s, 3, run_.now());
    step_write(db_, s);
  }

  void invoice(const std::string& id) {
    if (id.empty() || known(invoices_, "invoices", id)) return;
    user("unknown_user");
    client("unknown_client");
    note("Invoice", id);
    const std::string now = run_.now();
    Statement& s = statement(
        "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, "
        "issue_date, created_at, updated_at) VALUES (?1, 'unknown_user', 'unknown_client', ?2, "
        "?3, ?4, ?5, ?5)");
    bind_text(s, 1, id);
    bind_text(s, 2, run_.workspace_id);
    bind_text(s, 3, free_invoice_number(id));
    bind_text(s, 4, now.substr(0, 10));
    bind_text(s, 5, now);
    step_write(db_, s);
  }

  // A row of `table` now exists under `id` (stored from the response).
  void stored(const char* table, const std::string& id) {
    const std::string name = table;
    if (name == "users") users_.insert(id);
    if (name == "clients") clients_.insert(id);
    if (name == "livreurs") drivers_.insert(id);
    if (name == "commerciaux") representatives_.insert(id);
    if (name == "invoices") invoices_.insert(id);
  }

 private:
  bool known(std::unordered_set<std::string>& cache, const char* table, const std::string& id) {
    if (cache.contains(id)) return true;
    Statement& s = statement(std::string("SELECT 1 FROM ") + table + " WHERE id = ?1");
    bind_text(s, 1, id);
    const bool found = sqlite3_step(s.get()) == SQLITE_ROW;
    sqlite3_reset(s.get());
    // Remembered either way: when missing, the caller creates it right away.
    cache.insert(id);
    return found;
  }

  // "UNK-INV-" and the first eight characters of the id, unless another row holds that number already
  // (two ids sharing their first eight characters): then the whole id, then a counter.
  std::string free_invoice_number(const std::string& id) {
    std::vector<std::string> candidates = {"UNK-INV-" + upper(id.substr(0, 8)), "UNK-INV-" + upper(id)};
    for (int n = 2; n < 1000; ++n) candidates.push_back("UNK-INV-" + upper(id) + "-" + std::to_string(n));
    Statement& s = statement("SELECT 1 FROM invoices WHERE invoice_number = ?1");
    for (const std::string& number : candidates) {
      bind_text(s, 1, number);
      const bool taken = sqlite3_step(s.get()) == SQLITE_ROW;
      sqlite3_reset(s.get());
      if (!taken) return number;
    }
    return candidates.back();
  }

  void note(const char* noun, const std::string& id) {
    if (run_.note)
      run_.note(std::string("[Sync] ") + noun + " " + id + " not found locally. Inserting placeholder.");
  }

  Statement& statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) it = statements_.emplace(sql, prepare(db_, sql)).first;
    return it->second;
  }

  sqlite3* db_;
  const SyncRun& run_;
  std::map<std::string, Statement> statements_;
  std::unordered_set<std::string> users_, clients_, drivers_, representatives_, invoices_;
};

std::string upsert_sql(const char* table, const std::vector<const char*>& columns, bool tracked) {
  std::string names, values, updates;
  for (size_t i = 0; i < columns.size(); ++i) {
    names += (i ? ", " : "") + quoted(columns[i]);
    values += (i ? ", ?" : "?") + std::to_string(i + 1);
    if (i > 0)
      updates += std::string(i > 1 ? ", " : "") + quoted(columns[i]) + " = excluded." + quoted(columns[i]);
  }
  if (tracked) {
    names += ", is_dirty, last_synced_at, deleted_at";
    values += ", 0, ?" + std::to_string(columns.size() + 1) + ", NULL";
    updates += ", is_dirty = 0, last_synced_at = excluded.last_synced_at, deleted_at = NULL";
  }
  return std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + values +
         ") ON CONFLICT (id) DO UPDATE SET " + updates;
}

// Per table, the ids of rows changed here while the request was out (see edited_during_request).
using KeptRows = std::map<std::string, std::set<std::string>>;

// Stores one received kind, kind rows in the order received; `refer` ensures what a row refers to. A row
// in `kept` is left as it is here.
void store_kind(sqlite3* db, const Json& changes, const char* key, const char* table,
                const std::vector<const char*>& columns, const std::string& timestamp,
                Placeholders& placeholders, const KeptRows& kept,
                const std::function<void(const Json&)>& refer,
                const std::function<Json(const char* column, const Json& row)>& value_of = nullptr) {
  auto rows = changes.find(key);
  if (rows == changes.end() || !rows->is_array() || rows->empty()) return;
  const bool tracked = std::string(table) != "users";
  const auto kept_here = kept.find(table);
  Batch batch(db);
  Statement upsert = prepare(db, upsert_sql(table, columns, tracked));
  for (const Json& row : *rows) {
    if (!row.is_object()) continue;
    if (kept_here != kept.end() && kept_here->second.count(text_of(row, "id")) > 0) continue;
    if (refer) refer(row);
    for (size_t i = 0; i < columns.size(); ++i) {
      if (value_of) {
        bind_json(upsert, static_cast<int>(i + 1), value_of(columns[i], row));
      } else {
        auto it = row.find(columns[i]);
        bind_json(upsert, static_cast<int>(i + 1), it == row.end() ? Json() : *it);
      }
    }
    if (tracked) bind_text(upsert, static_cast<int>(columns.size() + 1), timestamp);
    step_write(db, upsert);
    placeholders.stored(table, text_of(row, "id"));
  }
  batch.commit();
}

// Workspace members: a kind, NULL for empty texts, flags from booleans or numbers.
Json workspace_value(const char* column, const Json& row) {
  const std::string name = column;
  auto it = row.find(column);
  const Json value = it == row.end() ? Json() : *it;
  if (name == "type")
    return value.is_string() && !value.get<std::string>().empty() ? value : Json("PERSONAL");
  if (name == "is_default" || name == "is_active") {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number()) return value.get<double>() != 0 ? 1 : 0;
    return 0;
  }
  if (name == "description" || name == "avatar" || name == "ice" || name == "identifiantFiscal" ||
      name == "registreCommerce" || name == "taxeProfessionnelle" || name == "address" || name == "city") {
    return value.is_string() && value.get<std::string>().empty() ? Json() : value;
  }
  return value;
}

void write_cell(store::JsonWriter& writer, sqlite3_stmt* s, int column, Cell* cell) {
  cell->type = sqlite3_column_type(s, column);
  switch (cell->type) {
    case SQLITE_INTEGER:
      cell->integer = sqlite3_column_int64(s, column);
      writer.integer(cell->integer);
      break;
    case SQLITE_FLOAT:
      cell->real = sqlite3_column_double(s, column);
      writer.number(cell->real);
      break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      cell->type = SQLITE_TEXT;
      cell->text.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                        sqlite3_column_bytes(s, column));
      writer.string(cell->text);
      break;
    default:
      writer.null();
      break;
  }
}

void bind_cell(Statement& s, int index, const Cell& cell) {
  switch (cell.type) {
    case SQLITE_INTEGER:
      sqlite3_bind_int64(s.get(), index, cell.integer);
      break;
    case SQLITE_FLOAT:
      sqlite3_bind_double(s.get(), index, cell.real);
      break;
    case SQLITE_TEXT:
      bind_text(s, index, cell.text);
      break;
    default:
      sqlite3_bind_null(s.get(), index);
      break;
  }
}

// Every row changed or deleted locally and not sent yet, written straight into the request body. A deleted
// row that could not be removed earlier (others still refer to it) was sent already and is left out.
void gather(sqlite3* db, const char* table, store::JsonWriter& writer, Snapshot* snapshot) {
  Statement s = prepare(db, std::string("SELECT * FROM ") + table +
                                " WHERE is_dirty = 1 OR (deleted_at IS NOT NULL AND last_synced_at IS NULL)");
  const int count = sqlite3_column_count(s.get());
  int id_column = -1, deleted_column = -1;
  for (int i = 0; i < count; ++i) {
    snapshot->columns.emplace_back(sqlite3_column_name(s.get(), i));
    if (snapshot->columns.back() == "id") id_column = i;
    if (snapshot->columns.back() == "deleted_at") deleted_column = i;
  }
  writer.begin_array();
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    SnapshotRow row;
    row.cells.resize(count);
    writer.begin_object();
    for (int i = 0; i < count; ++i) {
      writer.key(snapshot->columns[i]);
      write_cell(writer, s.get(), i, &row.cells[i]);
    }
    writer.end_object();
    row.id = row.cells[id_column].text;
    row.deleted = deleted_column >= 0 && row.cells[deleted_column].type != SQLITE_NULL;
    snapshot->rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) throw Refusal(sqlite3_errmsg(db));
  writer.end_array();
}

// The condition that a row still holds exactly what was sent: each column of the snapshot compared with
// parameter 3 onwards (1 and 2 are left to the statement).
std::string as_sent_clause(const Snapshot& snapshot) {
  std::string match;
  for (size_t i = 0; i < snapshot.columns.size(); ++i) {
    match += " AND " + quoted(snapshot.columns[i]) + " IS ?" + std::to_string(i + 3);
  }
  return match;
}

// The received rows of `table` that were changed here while the request was out: dirty now, and not as
// they were sent (or not sent at all). The service has not seen those edits, so what it returns for such a
// row is older than the row; storing it would lose the edit. They stay as they are, dirty, for the next run.
std::set<std::string> edited_during_request(sqlite3* db, const SentTable& table, const Snapshot& snapshot,
                                            const Json& changes) {
  std::set<std::string> edited;
  const auto rows = changes.find(table.key);
  if (rows == changes.end() || !rows->is_array() || rows->empty()) return edited;
  Statement dirty =
      prepare(db, std::string("SELECT 1 FROM ") + table.table + " WHERE id = ?1 AND is_dirty = 1");
  for (const Json& row : *rows) {
    if (!row.is_object()) continue;
    const std::string id = text_of(row, "id");
    bind_text(dirty, 1, id);
    if (sqlite3_step(dirty.get()) == SQLITE_ROW) edited.insert(id);
    sqlite3_reset(dirty.get());
  }
  if (edited.empty() || snapshot.rows.empty()) return edited;
  Statement as_sent =
      prepare(db, std::string("SELECT 1 FROM ") + table.table + " WHERE id = ?2" + as_sent_clause(snapshot));
  for (const SnapshotRow& row : snapshot.rows) {
    if (edited.count(row.id) == 0) continue;
    bind_text(as_sent, 2, row.id);
    for (size_t i = 0; i < row.cells.size(); ++i) bind_cell(as_sent, static_cast<int>(i + 3), row.cells[i]);
    if (sqlite3_step(as_sent.get()) == SQLITE_ROW) edited.erase(row.id);
    sqlite3_reset(as_sent.get());
    sqlite3_clear_bindings(as_sent.get());
  }
  return edited;
}

// Marks sent rows clean and removes sent deletions. A row is cleaned only while it still holds exactly
// what was sent, so an edit made during the request stays dirty for the next run.
void clean(sqlite3* db, const SentTable& table, const Snapshot& snapshot, const std::string& timestamp,
           const SyncRun& run) {
  if (snapshot.rows.empty()) return;
  const std::string match = as_sent_clause(snapshot);
  Batch batch(db);
  Statement mark = prepare(db, std::string("UPDATE ") + table.table +
                                   " SET is_dirty = 0, last_synced_at = ?1 WHERE id = ?2" + match);
  Statement remove = prepare(db, std::string("DELETE FROM ") + table.table + " WHERE id = ?1");
  Statement keep = prepare(
      db, std::string("UPDATE ") + table.table + " SET is_dirty = 0, last_synced_at = ?1 WHERE id = ?2");
  for (const SnapshotRow& row : snapshot.rows) {
    if (row.deleted) {
      bind_text(remove, 1, row.id);
      const int rc = sqlite3_step(remove.get());
      const int refusal = sqlite3_extended_errcode(db);
      const std::string refusal_text = sqlite3_errmsg(db);
      sqlite3_reset(remove.get());
      sqlite3_clear_bindings(remove.get());
      if (rc == SQLITE_DONE) continue;
      // ON DELETE RESTRICT reports itself as a trigger constraint, a deferred check as a foreign key one.
      if (refusal != SQLITE_CONSTRAINT_FOREIGNKEY && refusal != SQLITE_CONSTRAINT_TRIGGER)
        throw Refusal(refusal_text);
      // Still referenced (a client with documents): the service has it as deleted; keep it hidden here.
      bind_text(keep, 1, timestamp);
      bind_text(keep, 2, row.id);
      step_write(db, keep);
      if (run.note) {
        run.note(std::string("[Sync] ") + table.noun + " " + row.id +
                 " is deleted but other rows still refer to it; it stays hidden and is removed once they are "
                 "gone.");
      }
      continue;
    }
    bind_text(mark, 1, timestamp);
    bind_text(mark, 2, row.id);
    for (size_t i = 0; i < row.cells.size(); ++i) bind_cell(mark, static_cast<int>(i + 3), row.cells[i]);
    step_write(db, mark);
  }
  batch.commit();
}

// Removes sent deletions that were still referenced by an earlier run and no longer are.
void remove_released_deletions(sqlite3* db) {
  for (auto table = std::rbegin(kSentTables); table != std::rend(kSentTables); ++table) {
    const std::string name = table->table;
    Statement pending =
        prepare(db, "SELECT id FROM " + name + " WHERE deleted_at IS NOT NULL AND is_dirty = 0");
    std::vector<std::string> ids;
    while (sqlite3_step(pending.get()) == SQLITE_ROW) {
      ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(pending.get(), 0)));
    }
    if (ids.empty()) continue;
    Statement remove = prepare(db, "DELETE FROM " + name + " WHERE id = ?1");
    for (const std::string& id : ids) {
      bind_text(remove, 1, id);
      sqlite3_step(remove.get());  // still referenced: try again next time
      sqlite3_reset(remove.get());
    }
  }
}

std::string read_watermark(sqlite3* db, const std::string& workspace_id) {
  Statement s = prepare(db, "SELECT last_synced_at FROM workspaces WHERE id = ?1");
  bind_text(s, 1, workspace_id);
  if (sqlite3_step(s.get()) != SQLITE_ROW || sqlite3_column_type(s.get(), 0) == SQLITE_NULL) return {};
  return reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
}

Outcome run_unguarded(sqlite3* db, const SyncRun& run) {
  auto progress = [&](int percent, const char* message) {
    if (run.progress) run.progress(percent, message);
  };

  progress(5, "Resolving synchronization history...");
  const std::string watermark = read_watermark(db, run.workspace_id);

  progress(10, "Gathering local changes...");
  std::string body;
  std::vector<Snapshot> snapshots(std::size(kSentTables));
  {
    store::JsonWriter writer(&body);
    writer.begin_object();
    writer.key("workspaceId");
    writer.string(run.workspace_id);
    writer.key("lastSyncedAt");
    if (watermark.empty()) {
      writer.null();
    } else {
      writer.string(watermark);
    }
    writer.key("changes");
    writer.begin_object();
    // One read transaction: the snapshot is one consistent moment of the database.
    exec(db, "BEGIN");
    try {
      for (size_t i = 0; i < std::size(kSentTables); ++i) {
        writer.key(kSentTables[i].key);
        gather(db, kSentTables[i].table, writer, &snapshots[i]);
      }
    } catch (...) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    exec(db, "COMMIT");
    writer.end_object();
    writer.end_object();
  }

  progress(30, "Uploading local cache to server...");
  const HttpResult answer = run.post(body);
  if (!answer.reached) {
    if (run.note) run.note("[Sync] Fetch failed: " + answer.error);
    return Outcome::failure("Failed to fetch from " + run.endpoint + ": " + answer.error);
  }
  if (answer.status == 401) return Outcome::failure(kSignInAgainText);
  if (answer.status < 200 || answer.status > 299) {
    return Outcome::failure("Sync server responded with error: " + answer.body);
  }

  const Json response = Json::parse(answer.body, nullptr, /*allow_exceptions=*/false);
  if (response.is_discarded() || !response.is_object()) {
    return Outcome::failure("Sync server sent a response that is not JSON: " + answer.body.substr(0, 200));
  }
  const auto timestamp_it = response.find("timestamp");
  const auto changes_it = response.find("serverChanges");
  if (timestamp_it == response.end() || !timestamp_it->is_string() || changes_it == response.end() ||
      !changes_it->is_object()) {
    return Outcome::failure("Sync server sent a response without timestamp or serverChanges");
  }
  const std::string timestamp = timestamp_it->get<std::string>();
  const Json& changes = *changes_it;
  progress(50, "Applying server modifications to local database...");

  KeptRows kept;
  for (size_t i = 0; i < std::size(kSentTables); ++i) {
    std::set<std::string> edited = edited_during_request(db, kSentTables[i], snapshots[i], changes);
    for (const std::string& id : edited) {
      if (run.note) {
        run.note(std::string("[Sync] ") + kSentTables[i].noun + " " + id +
                 " was changed here during this run; the local version is kept and sent next time.");
      }
    }
    if (!edited.empty()) kept.emplace(kSentTables[i].table, std::move(edited));
  }

  Placeholders ensure(db, run);
  auto ref = [](const Json& row, const char* member) { return text_of(row, member); };
  store_kind(db, changes, "users", "users", kUsers, timestamp, ensure, kept, nullptr);
  store_kind(db, changes, "commerciaux", "commerciaux", kCommerciaux, timestamp, ensure, kept, nullptr);
  store_kind(db, changes, "livreurs", "livreurs", kLivreurs, timestamp, ensure, kept, nullptr);
  store_kind(db, changes, "clients", "clients", kClients, timestamp, ensure, kept, [&](const Json& row) {
    ensure.user(ref(row, "user_id"));
    ensure.representative(ref(row, "commercial_id"));
  });
  store_kind(db, changes, "products", "products", kProducts, timestamp, ensure, kept, nullptr);
  store_kind(db, changes, "invoices", "invoices", kInvoices, timestamp, ensure, kept, [&](const Json& row) {
    ensure.user(ref(row, "user_id"));
    ensure.client(ref(row, "client_id"));
    ensure.representative(ref(row, "commercial_id"));
    ensure.driver(ref(row, "livreur_id"));
    // A document may point at itself; it exists once its own row is stored.
    for (const char* member : {"original_invoice_id", "consolidated_invoice_id", "converted_from_id"}) {
      if (ref(row, member) != ref(row, "id")) ensure.invoice(ref(row, member));
    }
  });
  store_kind(db, changes, "lineItems", "line_items", kLineItems, timestamp, ensure, kept,
             [&](const Json& row) { ensure.invoice(ref(row, "invoice_id")); });
  store_kind(db, changes, "payments", "payments", kPayments, timestamp, ensure, kept, [&](const Json& row) {
    ensure.invoice(ref(row, "invoice_id"));
    ensure.client(ref(row, "client_id"));
    ensure.user(ref(row, "user_id"));
    ensure.representative(ref(row, "commercial_id"));
  });
  store_kind(db, changes, "workspaces", "workspaces", kWorkspaces, timestamp, ensure, kept, nullptr,
             workspace_value);

  progress(75, "Cleaning local database logs...");
  for (size_t i = 0; i < std::size(kSentTables); ++i) clean(db, kSentTables[i], snapshots[i], timestamp, run);
  remove_released_deletions(db);

  progress(90, "Finalizing local workspace setup...");
  {
    Statement s = prepare(db, "UPDATE workspaces SET last_synced_at = ?1 WHERE id = ?2");
    bind_text(s, 1, timestamp);
    bind_text(s, 2, run.workspace_id);
    step_write(db, s);
  }

  progress(100, "Sync Completed!");
  return Outcome::success(
      Json{{"timestamp", timestamp}, {"renumbered", Json::array()}, {"conflicts", 0}});
}

}  // namespace

std::string iso_now() {
  const auto now = std::chrono::system_clock::now();
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const time_t seconds = static_cast<time_t>(ms / 1000);
  struct tm parts;
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(ms % 1000));
  return text;
}

Outcome run_sync(sqlite3* db, const SyncRun& run) {
  try {
    return run_unguarded(db, run);
  } catch (const std::exception& failure) {
    // A transaction a refusal interrupted is closed by its Batch; nothing stays open on the connection.
    return Outcome::failure(failure.what());
  }
}

}  // namespace zellivant::host
