// The schema the built-in migrations produce, checked against the catalogue rather than the migration texts,
// and the constraint behaviour the screens and synchronisation rely on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store_test_support.h"

namespace zellivant::store {
namespace {

using testing::BridgeTest;
using testing::error_of;
using testing::Json;
using testing::reply;

using SchemaTest = BridgeTest;

// One table's expected shape, held as text so that a mismatch prints as a readable line. The
// strings are compared whole with ones the first test builds from SQLite's catalogue, so spacing
// and the order of the parts must match what that test appends.
struct TableShape {
  std::string name;
  // "name TYPE[ NN][ =default][ PK]" per column, in column order.
  std::vector<std::string> columns;
  // "column>table.column ON DELETE action" per foreign key, sorted.
  std::vector<std::string> foreign_keys;
};

// Lists the tables whose columns and foreign keys are checked one by one. The order of the tables
// is free, since their names are sorted before they are compared, but the order of columns within
// a table counts.
std::vector<TableShape> expected_tables() {
  // The three columns shared by the tables built through with_sync. sync_conflicts, sync_device
  // and the two search tables are written out without it and so must not have them.
  const std::vector<std::string> sync = {"is_dirty INTEGER =0", "last_synced_at TEXT", "deleted_at TEXT"};
  // Builds a column list as head, then the sync columns, then tail. The tail exists because SQLite
  // puts a column added by ALTER TABLE at the end, after the sync columns. For workspaces that
  // gives 15 + 3 + 6 = 24 columns, with cnss as the nineteenth.
  auto with_sync = [&](std::vector<std::string> head, std::vector<std::string> tail = {}) {
    // head is the lambda's own copy, so growing it leaves the caller's list and sync untouched for
    // the next table.
    head.insert(head.end(), sync.begin(), sync.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Defaults are written as the SQL text SQLite stores: quotes stay around 'MAD', and 0.20 keeps
  // its last zero. "id TEXT PK" carries no NN because SQLite does not infer NOT NULL from a text
  // primary key. The commercial_id columns have no foreign key entry, which the last test here
  // relies on when it deletes a commercial.
  return {
      {"users",
       with_sync({"id TEXT PK",
                  "name TEXT",
                  "email TEXT NN",
                  "password TEXT",
                  "email_verified TEXT",
                  "image TEXT",
                  "created_at TEXT NN",
                  "updated_at TEXT NN",
                  "timezone TEXT ='UTC'",
                  "currency TEXT ='MAD'",
                  "language TEXT ='en'",
                  "date_format TEXT ='MM/DD/YYYY'",
                  "company_name TEXT",
                  "company_email TEXT",
                  "company_phone TEXT",
                  "company_address TEXT",
                  "company_website TEXT",
                  "company_logo TEXT",
                  "tax_rate REAL =0",
                  "tax_number TEXT",
                  "email_notifications INTEGER =1",
                  "push_notifications INTEGER =0",
                  "sms_notifications INTEGER =0"}),
       {}},
      {"workspaces",
       with_sync({"id TEXT PK", "name TEXT NN", "type TEXT ='PERSONAL'", "description TEXT", "avatar TEXT",
                  "ice TEXT", "identifiantFiscal TEXT", "registreCommerce TEXT", "taxeProfessionnelle TEXT",
                  "address TEXT", "city TEXT", "is_default INTEGER =0", "is_active INTEGER =1",
                  "created_at TEXT NN", "updated_at TEXT NN"},
                 {"cnss TEXT", "phone TEXT", "fax TEXT", "gsm TEXT", "bankAccount TEXT", "email TEXT"}),
       {}},
      {"workspace_members",
       with_sync({"id TEXT PK", "workspace_id TEXT NN", "user_id TEXT NN", "role TEXT ='MEMBER'",
                  "joined_at TEXT NN", "updated_at TEXT NN"}),
       {"user_id>users.id ON DELETE CASCADE", "workspace_id>workspaces.id ON DELETE CASCADE"}},
      {"clients",
       with_sync({"id TEXT PK",
                  "user_id TEXT NN",
                  "workspace_id TEXT NN",
                  "name TEXT NN",
                  "email TEXT NN",
                  "phone TEXT",
                  "website TEXT",
                  "ice TEXT",
                  "identifiantFiscal TEXT",
                  "registreCommerce TEXT",
                  "taxeProfessionnelle TEXT",
                  "address TEXT",
                  "city TEXT",
                  "state TEXT",
                  "zip_code TEXT",
                  "country TEXT ='MA'",
                  "company_name TEXT",
                  "tax_number TEXT",
                  "notes TEXT",
                  "status TEXT ='ACTIVE'",
                  "tags TEXT",
                  "created_at TEXT NN",
                  "updated_at TEXT NN",
                  "last_contact TEXT"},
                 {"commercial_id TEXT"}),
       {"user_id>users.id ON DELETE CASCADE", "workspace_id>workspaces.id ON DELETE CASCADE"}},
      {"products",
       with_sync({"id TEXT PK", "workspace_id TEXT NN", "sku TEXT NN", "designation TEXT NN",
                  "base_price_ht REAL NN", "vat_rate REAL =0.20", "unit TEXT ='pièce'", "stock INTEGER =0",
                  "is_active INTEGER =1", "created_at TEXT NN", "updated_at TEXT NN"}),
       {"workspace_id>workspaces.id ON DELETE CASCADE"}},
      {"livreurs",
       with_sync({"id TEXT PK", "workspace_id TEXT NN", "name TEXT NN", "phone TEXT", "license_plate TEXT",
                  "is_active INTEGER =1", "created_at TEXT NN", "updated_at TEXT NN"}),
       {"workspace_id>workspaces.id ON DELETE CASCADE"}},
      {"invoices",
       with_sync({"id TEXT PK",
                  "user_id TEXT NN",
                  "client_id TEXT NN",
                  "workspace_id TEXT NN",
                  "template_id TEXT",
                  "document_type TEXT ='FACTURE'",
                  "invoice_number TEXT NN",
                  "title TEXT",
                  "description TEXT",
                  "issue_date TEXT NN",
                  "due_date TEXT",
                  "paid_date TEXT",
                  "subtotal REAL =0",
                  "tax_amount REAL =0",
                  "discount_amount REAL =0",
                  "total REAL =0",
                  "currency TEXT ='MAD'",
                  "tax_rate REAL =0",
                  "status TEXT ='DRAFT'",
                  "payment_status TEXT ='PENDING'",
                  "sent_at TEXT",
                  "viewed_at TEXT",
                  "reminder_sent INTEGER =0",
                  "notes TEXT",
                  "terms TEXT",
                  "tags TEXT",
                  "created_at TEXT NN",
                  "updated_at TEXT NN",
                  "demo_irn TEXT",
                  "demo_qr_png TEXT",
                  "demo_irn_created_at TEXT",
                  "irn_manual TEXT",
                  "irn_manual_at TEXT",
                  "original_invoice_id TEXT",
                  "consolidated_invoice_id TEXT",
                  "converted_from_id TEXT",
                  "template_name TEXT ='template1'",
                  "livreur_id TEXT",
                  "livreur_name TEXT",
                  "livreur_plate TEXT"},
                 {"commercial_id TEXT", "commission_rate REAL =0.0", "commission_amount REAL =0.0"}),
       {"client_id>clients.id ON DELETE RESTRICT", "consolidated_invoice_id>invoices.id ON DELETE SET NULL",
        "converted_from_id>invoices.id ON DELETE SET NULL", "livreur_id>livreurs.id ON DELETE SET NULL",
        "original_invoice_id>invoices.id ON DELETE SET NULL", "user_id>users.id ON DELETE CASCADE",
        "workspace_id>workspaces.id ON DELETE CASCADE"}},
      {"line_items",
       with_sync({"id TEXT PK", "invoice_id TEXT NN", "description TEXT NN", "quantity REAL =1",
                  "unit_price REAL NN", "amount REAL =0", "sku TEXT", "unit TEXT ='item'",
                  "vat_rate REAL =0.20", "notes TEXT", "source_bl_number TEXT", "source_bl_date TEXT",
                  "created_at TEXT NN", "updated_at TEXT NN"}),
       {"invoice_id>invoices.id ON DELETE CASCADE"}},
      {"payments",
       with_sync({"id TEXT PK",           "invoice_id TEXT NN",   "client_id TEXT NN",
                  "user_id TEXT NN",      "workspace_id TEXT NN", "amount REAL NN",
                  "currency TEXT ='MAD'", "method TEXT NN",       "status TEXT ='PENDING'",
                  "transaction_id TEXT",  "gateway TEXT",         "gateway_data TEXT",
                  "notes TEXT",           "cheque_number TEXT",   "bank_name TEXT",
                  "drawer_name TEXT",     "due_date TEXT",        "deposit_status TEXT",
                  "created_at TEXT NN",   "updated_at TEXT NN",   "processed_at TEXT"},
                 {"commercial_id TEXT", "commission_earned REAL =0.0"}),
       {"client_id>clients.id ON DELETE RESTRICT", "invoice_id>invoices.id ON DELETE CASCADE",
        "user_id>users.id ON DELETE CASCADE", "workspace_id>workspaces.id ON DELETE CASCADE"}},
      {"commerciaux",
       with_sync({"id TEXT PK", "workspace_id TEXT NN", "name TEXT NN", "email TEXT", "phone TEXT",
                  "commission_rate REAL NN =0.0", "is_active INTEGER =1", "created_at TEXT NN",
                  "updated_at TEXT NN"}),
       {"workspace_id>workspaces.id ON DELETE CASCADE"}},
      {"sync_conflicts",
       {"id INTEGER PK", "workspace_id TEXT NN", "kind TEXT NN", "row_id TEXT NN", "direction TEXT NN",
        "reason TEXT NN", "detail TEXT", "label TEXT", "theirs TEXT", "created_at TEXT NN"},
       {"workspace_id>workspaces.id ON DELETE CASCADE"}},
      {"sync_device", {"id TEXT NN PK"}, {}},
      {"search_keys", {"key INTEGER PK", "source TEXT NN", "row_id TEXT NN"}, {}},
      {"search_grams", {"source TEXT NN PK", "gram TEXT NN", "key INTEGER NN"}, {}},
  };
}

// Compares in both directions. A listed table that the database lacks yields no columns and fails
// inside the loop; a table in the database that is not listed fails the comparison of names at the
// end. Indexes are left to the next test.
TEST_F(SchemaTest, TablesColumnsAndForeignKeysAreExactlyAsDesigned) {
  // The ledger is expected to exist, but it is not in expected_tables(), so its columns are not
  // compared.
  std::vector<std::string> names = {"migration_ledger"};
  for (const TableShape& table : expected_tables()) {
    names.push_back(table.name);
    std::vector<std::string> columns;
    for (const Json& c :
         rows("SELECT name, type, \"notnull\" AS nn, dflt_value, pk FROM pragma_table_info(?)",
              {table.name})) {
      // The parts are appended in the fixed order name, type, NN, default, PK. commission_rate in
      // commerciaux has three of them after its name: "commission_rate REAL NN =0.0".
      std::string text = c["name"].get<std::string>() + " " + c["type"].get<std::string>();
      if (c["nn"] == 1) text += " NN";
      // A column without a default gives a null here and no "=" part. Otherwise the value is the
      // text of the default expression, not its result, so changing 0.20 to 0.2 in a migration
      // would fail the test.
      if (!c["dflt_value"].is_null()) text += " =" + c["dflt_value"].get<std::string>();
      // pk is the column's position in the primary key, counted from 1, and 0 outside it. Just the
      // first key column is marked, so search_grams shows PK on source alone, although one source
      // holds many grams and its key must therefore span more columns.
      if (c["pk"] == 1) text += " PK";
      columns.push_back(text);
    }
    // EXPECT rather than ASSERT, so that one run reports each table that differs, with its name.
    EXPECT_EQ(columns, table.columns) << table.name;

    std::vector<std::string> keys;
    // "from", "table" and "to" are keywords and need their quotes. Sorting by the built text makes
    // the result independent of the order in which the keys were declared. The ON UPDATE action is
    // not part of the text, so a change to it would not be seen here.
    for (const Json& k :
         rows("SELECT \"from\" || '>' || \"table\" || '.' || \"to\" || ' ON DELETE ' || on_delete"
              " AS k FROM pragma_foreign_key_list(?) ORDER BY k",
              {table.name})) {
      keys.push_back(k["k"]);
    }
    EXPECT_EQ(keys, table.foreign_keys) << table.name;
  }
  // std::sort compares bytes, as does SQLite's default collation in the ORDER BY below, so both
  // lists come out in the same order.
  std::sort(names.begin(), names.end());
  std::vector<std::string> actual;
  // The filter leaves out indexes, triggers and views but not SQLite's own tables. An
  // AUTOINCREMENT key, for example, would bring in sqlite_sequence and fail the comparison.
  for (const Json& t : rows("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name")) {
    actual.push_back(t["name"]);
  }
  EXPECT_EQ(actual, names);
}

// Pins each index by origin, name, table, columns and uniqueness, so an index added, dropped,
// renamed or given another column order fails the test.
TEST_F(SchemaTest, IndexesAndUniqueConstraints) {
  // Primary keys aside: origin c is CREATE INDEX, u a UNIQUE constraint.
  std::vector<std::string> indexes;
  for (const Json& i :
       rows("SELECT il.origin || ' ' || il.name || ' ' || m.name || '(' ||"
            " (SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_index_info(il.name)"
            "  ORDER BY seqno)) || ')' || iif(il.\"unique\", ' unique', '') AS i"
            " FROM sqlite_schema m, pragma_index_list(m.name) il"
            " WHERE m.type = 'table' AND il.origin <> 'pk' ORDER BY i")) {
    indexes.push_back(i["i"]);
  }
  // Kept in the byte order of the whole strings, as the query sorts them. SQLite numbers its
  // automatic indexes per table: a text primary key takes _1, so the UNIQUE constraint of clients
  // is _2, while search_keys and sync_conflicts have an INTEGER primary key that needs no index
  // and start at _1. Adding a constraint ahead of one of these would shift its number.
  const std::vector<std::string> expected = {
      "c idx_clients_commercial clients(commercial_id)",
      "c idx_clients_list clients(name,id,ice)",
      "c idx_clients_status clients(status)",
      "c idx_clients_workspace clients(workspace_id)",
      "c idx_commerciaux_workspace commerciaux(workspace_id)",
      "c idx_invoices_client invoices(client_id)",
      "c idx_invoices_commercial invoices(commercial_id)",
      "c idx_invoices_created_at invoices(created_at)",
      "c idx_invoices_doc_type invoices(document_type)",
      "c idx_invoices_issue invoices(workspace_id,issue_date)",
      "c idx_invoices_list invoices(document_type,created_at,id,invoice_number,client_id)",
      "c idx_invoices_status invoices(status)",
      "c idx_invoices_user invoices(user_id)",
      "c idx_invoices_workspace invoices(workspace_id)",
      "c idx_line_items_invoice line_items(invoice_id)",
      "c idx_payments_client payments(client_id)",
      "c idx_payments_commercial payments(commercial_id)",
      "c idx_payments_invoice payments(invoice_id)",
      "c idx_payments_status payments(status)",
      "c idx_payments_workspace payments(workspace_id)",
      "c idx_products_sku products(sku)",
      "c idx_products_workspace products(workspace_id)",
      "u sqlite_autoindex_clients_2 clients(user_id,workspace_id,email) unique",
      "u sqlite_autoindex_invoices_2 invoices(invoice_number) unique",
      "u sqlite_autoindex_search_keys_1 search_keys(source,row_id) unique",
      "u sqlite_autoindex_sync_conflicts_1 sync_conflicts(workspace_id,kind,row_id,direction) unique",
      "u sqlite_autoindex_users_2 users(email) unique",
      "u sqlite_autoindex_workspace_members_2 workspace_members(workspace_id,user_id) unique",
  };
  EXPECT_EQ(indexes, expected);
}

// Runs one list of statements against one seeded database, checking after each both the error text
// and the rows left behind. This covers what the catalogue tests can't: that foreign keys are
// enforced on the connection and what each ON DELETE action does to real rows.
TEST_F(SchemaTest, ForeignKeyAndUniquenessRules) {
  // Parents come before children, because each insert is checked against the foreign keys at once.
  // inv2 points at inv1 through all three invoice links, so one deletion can test them together.
  // p2 names client c2 on an invoice of c1, which the schema allows and which gives c2 a payment
  // but no invoice.
  const char* seed[] = {
      "INSERT INTO users (id, email, created_at, updated_at) VALUES ('u1', 'me@x', 'n', 'n')",
      "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('w1', 'W1', 'n', 'n'), ('w2', 'W2', "
      "'n', 'n')",
      "INSERT INTO commerciaux (id, workspace_id, name, created_at, updated_at) VALUES ('k1', 'w1', 'K', "
      "'n', 'n')",
      "INSERT INTO clients (id, user_id, workspace_id, name, email, commercial_id, created_at, updated_at) "
      "VALUES"
      " ('c1', 'u1', 'w1', 'C1', 'c1@x', 'k1', 'n', 'n'), ('c2', 'u1', 'w1', 'C2', 'c2@x', NULL, 'n', 'n')",
      "INSERT INTO livreurs (id, workspace_id, name, license_plate, created_at, updated_at)"
      " VALUES ('l1', 'w1', 'Driver', 'P-1', 'n', 'n')",
      "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at,"
      " updated_at) VALUES ('inv1', 'u1', 'c1', 'w1', 'FAC-1', 'd', 'n', 'n')",
      "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at,"
      " updated_at, original_invoice_id, consolidated_invoice_id, converted_from_id, livreur_id, "
      "livreur_name,"
      " livreur_plate) VALUES ('inv2', 'u1', 'c1', 'w1', 'BL-2', 'd', 'n', 'n', 'inv1', 'inv1', 'inv1', 'l1',"
      " 'Driver', 'P-1')",
      "INSERT INTO line_items (id, invoice_id, description, unit_price, created_at, updated_at)"
      " VALUES ('li1', 'inv1', 'x', 1, 'n', 'n')",
      "INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, created_at,"
      " updated_at) VALUES ('p1', 'inv1', 'c1', 'u1', 'w1', 5, 'CHEQUE', 'n', 'n'),"
      " ('p2', 'inv1', 'c2', 'u1', 'w1', 5, 'CHEQUE', 'n', 'n')",
  };
  for (const char* statement : seed) must(statement);

  // One step: a statement, the outcome it must have, and a query that shows the state after it.
  struct Case {
    const char* statement;
    std::string error;  // "" when the statement succeeds
    const char* check;  // a select whose rows must then equal `after`
    // Compared as text with the compact JSON dump, so there are no spaces and the keys stand in
    // the order of the select list.
    const char* after;
  };
  // The order matters, since each case sees what the earlier ones left. Invoices stay at 2 through
  // both refused inserts. Clients stay at 2 until c4 makes 3: the same email is refused within
  // workspace w1 but accepted in w2. An invoice number, by contrast, is unique across workspaces
  // and document types, so FAC-1 is refused in w2 too. Deleting inv1 takes its line and both
  // payments along and leaves inv2 with three null links. The driver's name and plate outlast the
  // driver's row, and c1 keeps the id of the deleted commercial.
  const Case cases[] = {
      {"INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, created_at,"
       " updated_at) VALUES ('inv9', 'u1', 'nobody', 'w1', 'FAC-9', 'd', 'n', 'n')",
       "FOREIGN KEY constraint failed", "SELECT count(*) AS n FROM invoices", R"([{"n":2}])"},
      // c1 is referenced by invoices and a payment, c2 by a payment only.
      {"DELETE FROM clients WHERE id = 'c1'", "FOREIGN KEY constraint failed",
       "SELECT id FROM clients ORDER BY id", R"([{"id":"c1"},{"id":"c2"}])"},
      {"DELETE FROM clients WHERE id = 'c2'", "FOREIGN KEY constraint failed",
       "SELECT id FROM clients ORDER BY id", R"([{"id":"c1"},{"id":"c2"}])"},
      {"INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, "
       "issue_date,"
       " created_at, updated_at) VALUES ('inv3', 'u1', 'c1', 'w2', 'DEVIS', 'FAC-1', 'd', 'n', 'n')",
       "UNIQUE constraint failed: invoices.invoice_number", "SELECT count(*) AS n FROM invoices",
       R"([{"n":2}])"},
      {"INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)"
       " VALUES ('c3', 'u1', 'w1', 'Again', 'c1@x', 'n', 'n')",
       "UNIQUE constraint failed: clients.user_id, clients.workspace_id, clients.email",
       "SELECT count(*) AS n FROM clients", R"([{"n":2}])"},
      {"INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)"
       " VALUES ('c4', 'u1', 'w2', 'Elsewhere', 'c1@x', 'n', 'n')",
       "", "SELECT count(*) AS n FROM clients", R"([{"n":3}])"},
      {"DELETE FROM invoices WHERE id = 'inv1'", "",
       "SELECT (SELECT count(*) FROM line_items) AS lines, (SELECT count(*) FROM payments) AS payments,"
       " original_invoice_id, consolidated_invoice_id, converted_from_id FROM invoices",
       R"([{"lines":0,"payments":0,"original_invoice_id":null,"consolidated_invoice_id":null,)"
       R"("converted_from_id":null}])"},
      {"DELETE FROM livreurs WHERE id = 'l1'", "",
       "SELECT livreur_id, livreur_name, livreur_plate FROM invoices",
       R"([{"livreur_id":null,"livreur_name":"Driver","livreur_plate":"P-1"}])"},
      {"DELETE FROM commerciaux WHERE id = 'k1'", "", "SELECT commercial_id FROM clients WHERE id = 'c1'",
       R"([{"commercial_id":"k1"}])"},
  };
  // Failures do not stop the loop, so an unexpected outcome in one case can also show up as wrong
  // rows in later ones.
  for (const Case& c : cases) {
    const Outcome outcome = run(c.statement);
    // An empty error means success is required; the statement and the actual error are printed if
    // it fails.
    if (c.error.empty()) {
      EXPECT_TRUE(outcome.ok()) << c.statement << ": " << outcome.error();
    } else {
      // The full message is compared, which for a uniqueness failure also proves which constraint
      // refused the row, since SQLite names its columns.
      EXPECT_EQ(error_of(outcome), c.error) << c.statement;
    }
    // The query runs after refused statements too, to show that they changed nothing: after the
    // failed DELETE of c1, both clients are still there.
    EXPECT_EQ(rows(c.check).dump(), c.after) << c.statement;
  }
}

}  // namespace
}  // namespace zellivant::store
