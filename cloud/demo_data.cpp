/*
 * Fills an empty store with a demonstration business: two accounts, one shared workspace, and the
 * generated trading rows that belong to it. Seed tables give the products and clients, and a
 * random engine with a fixed seed gives dates, quantities and states, so one build yields the same
 * rows whenever it runs on the same day. The generator builds its rows in memory, stage by stage,
 * because documents draw on the people, products and clients made before them, and payments draw
 * on the invoices. The finished lists then go to the store, one call for each kind.
 */
#include "cloud/demo_data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "store/time_stamp.h"

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;

// 64 bits wide on purpose: 150 days is 12,960,000,000 ms, which a 32-bit product would overflow.
constexpr int64_t kDayMs = 86'400'000;
// Used for the workspace itself, for the workspace_id in each row and for each put_rows call; the
// three must agree or the rows would not belong to the workspace.
constexpr const char* kWorkspaceId = "ws-atlas-distribution";

// A row's position in kProducts is data too: it gives the product its id and SKU and decides
// whether it is low on stock or inactive, so inserting a row in the middle changes the products
// after it.
struct ProductSeed {
  const char* designation;
  const char* unit;
  // Before tax: document() adds VAT on top of it.
  double price;
  // A fraction, not a percentage: 0.07 is 7 %.
  double vat;
};

// Moroccan VAT: 0 % basic foodstuffs, 7 % water and school supplies, 10 % oils, rice and pasta,
// 14 % butter and tea, 20 % everything else.
constexpr ProductSeed kProducts[] = {
    {"Farine de blé tendre 25 kg", "sac", 182.00, 0.0},
    {"Semoule fine 10 kg", "sac", 96.50, 0.0},
    {"Lait UHT demi-écrémé 1 L (x12)", "carton", 92.40, 0.0},
    {"Pain de mie complet (x10)", "carton", 85.00, 0.0},
    {"Lentilles vertes 5 kg", "sac", 78.00, 0.0},
    {"Pois chiches 5 kg", "sac", 72.50, 0.0},
    {"Dattes Majhoul 5 kg", "carton", 410.00, 0.0},
    {"Orge concassée 5 kg", "sac", 38.00, 0.0},
    {"Eau minérale 1,5 L (x6)", "pack", 27.60, 0.07},
    {"Eau minérale 0,5 L (x12)", "pack", 31.20, 0.07},
    {"Eau gazeuse 1 L (x6)", "pack", 39.00, 0.07},
    {"Cahier 96 pages (x25)", "lot", 112.50, 0.07},
    {"Stylos bille bleus (x50)", "boîte", 64.00, 0.07},
    {"Sucre en morceaux 1 kg (x10)", "carton", 104.00, 0.07},
    {"Sucre pain 2 kg (x12)", "carton", 201.60, 0.07},
    {"Huile de table 5 L", "bidon", 98.00, 0.10},
    {"Huile d'olive extra vierge 1 L (x12)", "carton", 744.00, 0.10},
    {"Huile de tournesol 1 L (x15)", "carton", 247.50, 0.10},
    {"Riz long grain 5 kg", "sac", 71.00, 0.10},
    {"Riz basmati 5 kg", "sac", 118.00, 0.10},
    {"Pâtes spaghetti 500 g (x20)", "carton", 116.00, 0.10},
    {"Pâtes vermicelles 500 g (x20)", "carton", 108.00, 0.10},
    {"Couscous moyen 1 kg (x10)", "carton", 132.00, 0.10},
    {"Conserves de sardines 125 g (x50)", "carton", 287.50, 0.10},
    {"Thé vert gunpowder 500 g (x10)", "carton", 395.00, 0.14},
    {"Thé vert Sultan 200 g (x24)", "carton", 456.00, 0.14},
    {"Beurre doux 250 g (x20)", "carton", 390.00, 0.14},
    {"Margarine 500 g (x12)", "carton", 168.00, 0.14},
    {"Café moulu 250 g (x12)", "carton", 312.00, 0.20},
    {"Concentré de tomate 400 g (x24)", "carton", 206.40, 0.20},
    {"Olives vertes cassées 5 kg", "seau", 135.00, 0.20},
    {"Harissa 135 g (x48)", "carton", 230.40, 0.20},
    {"Biscuits sablés 200 g (x24)", "carton", 172.80, 0.20},
    {"Chocolat au lait 100 g (x40)", "carton", 380.00, 0.20},
    {"Confiture d'abricot 450 g (x12)", "carton", 189.60, 0.20},
    {"Fromage fondu en portions (x48)", "carton", 268.80, 0.20},
    {"Jus d'orange 1 L (x12)", "carton", 150.00, 0.20},
    {"Boisson gazeuse cola 1 L (x12)", "carton", 117.60, 0.20},
    {"Sel fin iodé 1 kg (x20)", "carton", 56.00, 0.20},
    {"Épices ras el hanout 1 kg", "sachet", 95.00, 0.20},
    {"Cumin moulu 1 kg", "sachet", 88.00, 0.20},
    {"Levure boulangère 500 g (x20)", "carton", 210.00, 0.20},
    {"Lessive en poudre 5 kg", "seau", 119.00, 0.20},
    {"Liquide vaisselle 1 L (x12)", "carton", 138.00, 0.20},
    {"Eau de Javel 1 L (x12)", "carton", 66.00, 0.20},
    {"Savon de Marseille 300 g (x36)", "carton", 216.00, 0.20},
    {"Shampooing 400 ml (x12)", "carton", 222.00, 0.20},
    {"Papier toilette (x48)", "colis", 159.00, 0.20},
    {"Essuie-tout (x24)", "colis", 132.00, 0.20},
    {"Serviettes en papier (x30)", "colis", 75.00, 0.20},
    {"Sacs poubelle 100 L (x100)", "rouleau", 89.00, 0.20},
    {"Gants ménagers (x24)", "boîte", 96.00, 0.20},
    {"Bougies ménagères (x50)", "boîte", 70.00, 0.20},
    {"Allumettes (x100)", "boîte", 28.00, 0.20},
    {"Bouteille de gaz butane 12 kg", "pièce", 40.00, 0.20},
    {"Film alimentaire 300 m", "rouleau", 64.00, 0.20},
    {"Gobelets plastique (x1000)", "carton", 120.00, 0.20},
    {"Couches bébé taille 4 (x48)", "paquet", 149.00, 0.20},
    {"Dentifrice 75 ml (x24)", "carton", 204.00, 0.20},
    {"Désodorisant 300 ml (x12)", "carton", 174.00, 0.20},
};

// As with products, the position in kClients matters: it sets the id, the representative, the
// status, the note and the registration numbers.
struct ClientSeed {
  const char* name;
  const char* city;
  const char* address;
};

// The names keep their accents here; slug() drops those bytes when it builds the e-mail address.
constexpr ClientSeed kClients[] = {
    {"Épicerie Al Amal", "Casablanca", "12 Rue Ibn Batouta, Maârif"},
    {"Supérette Ennour", "Rabat", "45 Avenue Hassan II, Agdal"},
    {"Marjane Market Franchise Fès", "Fès", "Route d'Imouzzer, km 4"},
    {"Hanout Si Mohamed", "Salé", "8 Derb Sidi Moussa"},
    {"Alimentation Générale Atlas", "Marrakech", "102 Boulevard Mohammed V, Guéliz"},
    {"Mini Market Bab Doukkala", "Marrakech", "21 Rue Bab Doukkala"},
    {"Comptoir du Souss", "Agadir", "Zone Industrielle Tassila, Lot 18"},
    {"Cash & Carry Tanger Med", "Tanger", "Route de Tétouan, km 6"},
    {"Épicerie Fine Anfa", "Casablanca", "7 Boulevard d'Anfa"},
    {"Supermarché Al Wahda", "Oujda", "33 Boulevard Allal El Fassi"},
    {"Grossiste Derb Omar", "Casablanca", "58 Rue Tahar Sebti, Derb Omar"},
    {"Magasin Essalam", "Meknès", "14 Avenue des FAR, Hamria"},
    {"Alimentation Rif", "Nador", "9 Rue Tarik Ibn Ziad"},
    {"Coopérative Tighanimine", "Tiznit", "Douar Tighanimine"},
    {"Hôtel Riad Zitoun", "Marrakech", "31 Riad Zitoun Jdid, Médina"},
    {"Restaurant Dar Naji", "Rabat", "Avenue Al Amir Moulay Abdellah"},
    {"Café Hafa", "Tanger", "Rue Hafa, Marshan"},
    {"Supérette Bouregreg", "Salé", "Quartier Bettana, Immeuble 4"},
    {"Épicerie El Baraka", "Kénitra", "27 Avenue Mohammed Diouri"},
    {"Distribution Chaouia", "Settat", "Zone Industrielle, Lot 5"},
    {"Alimentation Oasis", "Errachidia", "61 Boulevard Moulay Ali Cherif"},
    {"Marché Al Firdaous", "El Jadida", "15 Rue de Fès"},
    {"Libre-Service Ifrane", "Ifrane", "Centre commercial, local 3"},
    {"Épicerie Tetouan Centre", "Tétouan", "4 Avenue Mohammed V"},
    {"Snack Corniche", "Casablanca", "Boulevard de la Corniche, Aïn Diab"},
};

// Seven names, indexed by n % 7 in cheques_and_bills(); change that divisor along with the list,
// or the index can run past the end or miss a bank.
constexpr const char* kBanks[] = {"Attijariwafa Bank", "Bank of Africa",         "Banque Populaire",
                                  "CIH Bank",          "Société Générale Maroc", "Crédit Agricole du Maroc",
                                  "Al Barid Bank"};

// Pads to at least two digits, so 7 gives "07". Longer numbers are not cut down to two, so callers
// keep their values below 100.
std::string two(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// "YYYY-MM-DD" of a moment.
std::string date_of(int64_t ms) { return store::iso_time(ms).substr(0, 10); }

// The screens' own form of a time: "YYYY-MM-DD HH:MM:SS".
std::string sql_time(int64_t ms) {
  // Takes the date from characters 0 to 9 and the time from 11 to 18, dropping the separator at 10
  // and whatever follows the seconds.
  std::string iso = store::iso_time(ms);
  return iso.substr(0, 10) + " " + iso.substr(11, 8);
}

// Rounds to the cent with halves going away from zero, so a negative credit note amount rounds as
// the mirror image of the same positive amount.
double round2(double value) { return std::round(value * 100.0) / 100.0; }

// Lower-cases letters and digits and turns each run of other bytes into one dot, with none at
// either end: "Karim Tazi" gives "karim.tazi". In the default C locale the bytes of an accented
// letter count as other bytes, so "Café Hafa" gives "caf.hafa".
std::string slug(const std::string& name) {
  std::string out;
  // Read as unsigned because std::isalnum and std::tolower are undefined for negative values,
  // which UTF-8 bytes can be in a plain char.
  for (unsigned char c : name) {
    if (std::isalnum(c))
      out += static_cast<char>(std::tolower(c));
    else if (!out.empty() && out.back() != '.')
      out += '.';
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// Holds every generated row until run() writes them, so that later stages can look up earlier rows
// without asking the store. It is meant for one run: a second would append to the same lists and
// repeat the ids.
class Generator {
 public:
  // Cuts the moment down to the start of its day and adds ten hours, so the rows depend on the day
  // and not on the time at which the seeding happens.
  Generator(CloudStore& store, int64_t today_ms, std::string owner_id)
      : store_(store), today_(today_ms - today_ms % kDayMs + 10 * 3'600'000), owner_(std::move(owner_id)) {}

  // documents() must come last, since it picks from the lists the other four fill. Swapping any of
  // the stages that draw random numbers also changes the data, as they share one random sequence.
  void run() {
    representatives();
    drivers();
    products();
    clients();
    documents();
    // Written with referenced rows first: people, products and clients before the invoices that
    // name them, and invoices before their lines and payments.
    store_.put_rows(kWorkspaceId, "commerciaux", reps_);
    store_.put_rows(kWorkspaceId, "livreurs", drivers_);
    store_.put_rows(kWorkspaceId, "products", products_);
    store_.put_rows(kWorkspaceId, "clients", clients_);
    store_.put_rows(kWorkspaceId, "invoices", invoices_);
    store_.put_rows(kWorkspaceId, "lineItems", lines_);
    store_.put_rows(kWorkspaceId, "payments", payments_);
  }

 private:
  // Both ends are included and low must not exceed high, so a pick from a list needs at least one
  // element. Each call advances the shared engine; adding one shifts the values drawn after it.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  // today_ stands at ten hours into its day and the random part adds up to eight more, in whole
  // seconds, so the result falls between 10:00 and 18:00 on that day.
  int64_t days_ago(int days) { return today_ - days * kDayMs + pick(0, 8 * 3600) * 1000LL; }

  // The columns shared by all kinds except line items, which document() builds by itself. A new
  // row has equal creation and update times; callers add the rest with update(), which replaces a
  // key that is already there.
  Json base_row(const std::string& id, int64_t created) {
    return {{"id", id},
            {"workspace_id", kWorkspaceId},
            {"created_at", sql_time(created)},
            {"updated_at", sql_time(created)}};
  }

  // Makes commercial-demo-1 to commercial-demo-4. clients() builds these ids by arithmetic instead
  // of reading reps_, so the number of representatives must match its n % 4. Rates are fractions:
  // 0.025 is 2.5 %.
  void representatives() {
    const std::array<std::pair<const char*, double>, 4> reps = {
        {{"Karim Tazi", 0.03}, {"Nadia Berrada", 0.04}, {"Hamza Alaoui", 0.025}, {"Imane Chraibi", 0.05}}};
    int n = 1;
    for (const auto& [name, rate] : reps) {
      Json row = base_row("commercial-demo-" + std::to_string(n), days_ago(180));
      row.update({{"name", name},
                  {"email", slug(name) + "@atlas-distribution.ma"},
                  {"phone", "+212 6" + two(10 + n * 7) + " " + two(20 + n) + " " + two(30 + n * 3) + " " +
                                two(40 + n)},
                  {"commission_rate", rate},
                  {"is_active", 1}});
      reps_.push_back(row);
      ++n;
    }
  }

  void drivers() {
    const std::array<std::pair<const char*, const char*>, 4> drivers = {{{"Abdelilah Ouazzani", "28341-A-6"},
                                                                         {"Rachid Benjelloun", "71522-B-1"},
                                                                         {"Mustapha Lahlou", "9014-D-33"},
                                                                         {"Said Amrani", "45873-H-6"}}};
    int n = 1;
    for (const auto& [name, plate] : drivers) {
      Json row = base_row("driver-demo-" + std::to_string(n), days_ago(170));
      // The fourth driver is the inactive one, which is why driver_of_note() picks among the first
      // three.
      row.update(
          {{"name", name},
           {"phone", "+212 7" + two(n * 11) + " " + two(50 + n) + " " + two(60 + n) + " " + two(70 + n)},
           {"license_plate", plate},
           {"is_active", n == 4 ? 0 : 1}});
      drivers_.push_back(row);
      ++n;
    }
  }

  void products() {
    int n = 1;
    for (const auto& seed : kProducts) {
      Json row = base_row("prod-demo-" + std::to_string(n), days_ago(160));
      // The SKU is "611" and ten digits, 6111000007919 for the first product, and the fixed step
      // keeps each one distinct. Every 13th product gets a stock of 0 to 4 so that low stock shows
      // up, and every 29th is inactive: the 29th and the 58th of the sixty.
      row.update({{"sku", "611" + std::to_string(1'000'000'000 + n * 7919)},
                  {"designation", seed.designation},
                  {"base_price_ht", seed.price},
                  {"vat_rate", seed.vat},
                  {"unit", seed.unit},
                  {"stock", n % 13 == 0 ? pick(0, 4) : pick(20, 600)},
                  {"is_active", n % 29 == 0 ? 0 : 1}});
      products_.push_back(row);
      ++n;
    }
  }

  void clients() {
    int n = 1;
    for (const auto& seed : kClients) {
      // Later clients are newer: the first was created 149 days ago, the twenty-fifth 125 days
      // ago.
      Json row = base_row("client-demo-" + std::to_string(n), days_ago(150 - n));
      // Always fifteen digits: two zeros and a thirteen-digit number, 001520000086421 for the
      // first client.
      const std::string ice = "00" + std::to_string(1'520'000'000'000LL + n * 86'421LL);
      // Clients are dealt out to the four representatives in turn: n = 1 gets number 2, n = 3
      // number 4, n = 4 number 1. Clients 11 and 22 are inactive, and every fifth has a delivery
      // note. The slug is cut to 18 characters, and substr leaves a shorter one whole.
      row.update({{"user_id", owner_},
                  {"name", seed.name},
                  {"email", "contact@" + slug(seed.name).substr(0, 18) + ".ma"},
                  {"phone", "+212 5" + two(22 + n % 7) + " " + two(10 + n * 3 % 89) + " " + two(n * 7 % 99) +
                                " " + two(n * 13 % 99)},
                  {"ice", ice},
                  {"identifiantFiscal", std::to_string(40'100'000 + n * 3'517)},
                  {"registreCommerce", std::to_string(100'000 + n * 4'211)},
                  {"taxeProfessionnelle", std::to_string(34'200'000 + n * 1'733)},
                  {"address", seed.address},
                  {"city", seed.city},
                  {"country", "MA"},
                  {"status", n % 11 == 0 ? "INACTIVE" : "ACTIVE"},
                  {"commercial_id", "commercial-demo-" + std::to_string(1 + n % 4)},
                  {"notes", n % 5 == 0 ? "Livraison le matin uniquement." : ""}});
      clients_.push_back(row);
      ++n;
    }
  }

  // What later stages need from a document without searching invoices_ again.
  struct Document {
    std::string id;
    std::string number;
    std::string client;
    // Tax included, rounded to the cent, and negative for a credit note.
    double total;
  };

  // One document with 1 to 5 lines; returns its id and total.
  Document document(const char* type, const char* prefix, int serial, int age_days, const std::string& status,
                    const Json& extra, double sign = 1.0) {
    // Title and description for each document type. A type without an entry here makes the at()
    // calls below throw, so add the entry before using a new type.
    static const std::map<std::string, std::pair<const char*, const char*>> kTitles = {
        {"FACTURE", {"Wholesale Offline Sale", "Offline Sale"}},
        {"AVOIR", {"Offline Credit Note Document", "Offline Credit Note"}},
        {"BON_LIVRAISON", {"Offline Delivery Note", "Offline BL"}},
        {"DEVIS", {"Offline Quote Document", "Offline Quote"}},
        {"PROFORMA", {"Offline Pro Forma Document", "Offline Pro Forma"}}};
    // One moment serves the document, its lines and its due date, so they agree with each other.
    const int64_t created = days_ago(age_days);
    const int client_index = pick(0, static_cast<int>(clients_.size()) - 1);
    const Json& client = clients_[client_index];
    // The part of the prefix before its first dash, lower-cased in the loop below: "DEV-2026-"
    // with serial 1 gives the id "dev-demo-1" and the number "DEV-2026-1001".
    const std::string lower = std::string(prefix).substr(0, std::string(prefix).find('-'));
    std::string id;
    for (char c : lower) id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    id += "-demo-" + std::to_string(serial);
    const std::string number = std::string(prefix) + std::to_string(1000 + serial);

    double subtotal = 0, tax = 0;
    const int line_count = pick(1, 5);
    for (int i = 0; i < line_count; ++i) {
      const Json& product = products_[pick(0, static_cast<int>(products_.size()) - 1)];
      const int quantity = pick(1, 40);
      // About one line in seven gets 5 % off, so 96.50 becomes 91.675. The line keeps that
      // unrounded price; only the document's totals are rounded.
      const double price = product["base_price_ht"].get<double>() * (chance(0.15) ? 0.95 : 1.0);
      // The sign goes on the price and the amount while the quantity stays positive, so quantity
      // times unit_price equals amount on credit notes as well.
      const double amount = sign * quantity * price;
      subtotal += amount;
      // Tax is summed line by line because rates differ between products: 10 units at 98.00 and
      // 0.10 add 980.00 to the subtotal and 98.00 to the tax.
      tax += amount * product["vat_rate"].get<double>();
      // Copies the product's name, SKU, unit and rate into the line, so the line can be read
      // without the product row. The index in the id keeps lines apart even when the same product
      // is drawn twice.
      lines_.push_back({{"id", "item-" + id + "-" + std::to_string(i)},
                        {"invoice_id", id},
                        {"description", product["designation"]},
                        {"quantity", quantity},
                        {"unit_price", sign * price},
                        {"amount", amount},
                        {"sku", product["sku"]},
                        {"unit", product["unit"]},
                        {"vat_rate", product["vat_rate"]},
                        {"notes", nullptr},
                        {"created_at", sql_time(created)},
                        {"updated_at", sql_time(created)}});
    }
    // Days until due: 30 for a quote, none for a credit note, 14 for the rest. The type is wrapped
    // in std::string because comparing two char pointers would compare addresses, not text.
    const int due_days = std::string(type) == "DEVIS" ? 30 : std::string(type) == "AVOIR" ? 0 : 14;
    const std::string rep = client.value("commercial_id", "");
    double rate = 0;
    // The rate stays 0 when no representative has the client's commercial_id.
    for (const Json& r : reps_) {
      if (r["id"] == rep) rate = r["commission_rate"].get<double>();
    }
    const bool invoice = std::string(type) == "FACTURE";
    Json row = base_row(id, created);
    // Only invoices carry a representative and a commission, taken on the subtotal before tax;
    // other types store null and zeros. Totals are rounded once, from the full sums, so rounding
    // errors of single lines do not add up.
    row.update({{"user_id", owner_},
                {"client_id", client["id"]},
                {"document_type", type},
                {"invoice_number", number},
                {"title", kTitles.at(type).first},
                {"description", kTitles.at(type).second},
                {"issue_date", date_of(created)},
                {"due_date", date_of(created + due_days * kDayMs)},
                {"subtotal", round2(subtotal)},
                {"tax_amount", round2(tax)},
                {"discount_amount", 0},
                {"total", round2(subtotal + tax)},
                {"currency", "MAD"},
                {"status", status},
                {"payment_status", status == "PAID" ? "PAID" : "PENDING"},
                {"notes", ""},
                {"template_name", "template1"},
                {"commercial_id", invoice ? Json(rep) : Json()},
                {"commission_rate", invoice ? rate : 0.0},
                {"commission_amount", invoice ? round2(subtotal * rate) : 0.0}});
    // Applied last, so the caller's columns, such as the driver or the source document, are added
    // and would win over a default of the same name.
    row.update(extra);
    invoices_.push_back(row);
    return {id, number, client["id"].get<std::string>(), round2(subtotal + tax)};
  }

  Json driver_of_note() {
    // Indexes 0 to 2 only, which leaves out the inactive fourth driver.
    const Json& driver = drivers_[pick(0, 2)];
    return {{"livreur_id", driver["id"]},
            {"livreur_name", driver["name"]},
            {"livreur_plate", driver["license_plate"]}};
  }

  void documents() {
    // One counter runs through all five kinds: quotes take 1 to 40, pro formas 41 to 65, delivery
    // notes 66 to 120, invoices 121 to 280 and credit notes 281 to 298. The first invoice is
    // therefore FAC-2026-1121.
    int serial = 1;
    std::vector<Document> invoices;
    // Quotes first: some become invoices or delivery notes, which point back to them.
    std::vector<Document> converted_quotes;
    for (int i = 0; i < 40; ++i) {
      const int age = pick(0, 150);
      // Only quotes older than 40 days can be converted, with a chance of 45 %. The others split
      // 60 to 40 between sent and draft, so an old quote ends up sent in about 33 % of cases and
      // draft in 22 %.
      const std::string status = age > 40 && chance(0.45) ? "CONVERTED" : chance(0.6) ? "SENT" : "DRAFT";
      Document quote = document("DEVIS", "DEV-2026-", serial++, age, status, Json::object());
      if (status == "CONVERTED") converted_quotes.push_back(quote);
    }
    for (int i = 0; i < 25; ++i) {
      const int age = pick(0, 150);
      document("PROFORMA", "PRO-2026-", serial++, age,
               chance(0.3)   ? "CONVERTED"
               : chance(0.5) ? "SENT"
                             : "DRAFT",
               Json::object());
    }
    for (int i = 0; i < 55; ++i) {
      const int age = pick(0, 150);
      Json extra = driver_of_note();
      document("BON_LIVRAISON", "BL-2026-", serial++, age, age > 20 && chance(0.4) ? "CONVERTED" : "SENT",
               extra);
    }
    for (int i = 0; i < 160; ++i) {
      const int age = pick(0, 150);
      // Older invoices are mostly settled: past 45 days 80 % are paid, from 8 to 45 days half are,
      // and in the first week none is paid and drafts appear.
      const std::string status = age > 45  ? (chance(0.8) ? "PAID" : "SENT")
                                 : age > 7 ? (chance(0.5) ? "SENT" : "PAID")
                                           : (chance(0.5) ? "DRAFT" : "SENT");
      Json extra = chance(0.3) ? driver_of_note() : Json::object();
      // Each converted quote is linked to one invoice at most, since it is removed once used. The
      // emptiness test comes first because back() on an empty vector is undefined.
      if (!converted_quotes.empty() && chance(0.15)) {
        extra["converted_from_id"] = converted_quotes.back().id;
        converted_quotes.pop_back();
      }
      invoices.push_back(document("FACTURE", "FAC-2026-", serial++, age, status, extra));
    }
    for (int i = 0; i < 18; ++i) {
      // The reference stays valid because nothing is added to invoices in this loop. The same
      // invoice may be drawn for several credit notes.
      const Document& original = invoices[pick(0, static_cast<int>(invoices.size()) - 1)];
      document("AVOIR", "AV-2026-", serial++, pick(0, 60), chance(0.5) ? "SENT" : "DRAFT",
               {{"original_invoice_id", original.id}}, -1.0);
    }
    cheques_and_bills(invoices);
  }

  // Cheques and bills spread from a month ago to two months ahead: some overdue, several due this week.
  void cheques_and_bills(const std::vector<Document>& invoices) {
    // Counts the payments made, not the invoices looked at, so the ids have no gaps.
    int n = 1;
    for (const Document& invoice : invoices) {
      if (!chance(0.5)) continue;
      // Days from today, negative when the due date has passed.
      const int due_in = pick(-35, 60);
      const bool cheque = chance(0.65);
      // Due in more than 3 days: still held. From 4 days overdue to 3 days ahead: handed in or
      // held, evenly. Overdue by 5 days or more: 85 % cashed, the rest unpaid.
      std::string deposit = due_in > 3    ? "PORTEFEUILLE"
                            : due_in > -5 ? (chance(0.5) ? "REMIS_ENCAISSEMENT" : "PORTEFEUILLE")
                                          : (chance(0.85) ? "ENCAISSE" : "IMPAYE");
      // Dereferenced without a test: the search always finds a row because document() takes the
      // client of each invoice from this same list.
      const Json& client = *std::find_if(clients_.begin(), clients_.end(),
                                         [&](const Json& c) { return c["id"] == invoice.client; });
      const std::string rep = client.value("commercial_id", "");
      double rate = 0;
      for (const Json& r : reps_) {
        if (r["id"] == rep) rate = r["commission_rate"].get<double>();
      }
      // Keeps creation ahead of the due date: the most overdue payment was due 35 days ago and is
      // created 40 days ago, while one due today or later is created 10 days ago.
      const int64_t created = today_ - (due_in < 0 ? 40 : 10) * kDayMs;
      Json row = base_row("pay-demo-" + std::to_string(n), created);
      // Each payment covers the whole invoice. Only a cashed one is COMPLETED and earns
      // commission; an unpaid one stays PENDING with zero.
      row.update({{"invoice_id", invoice.id},
                  {"client_id", invoice.client},
                  {"user_id", owner_},
                  {"amount", invoice.total},
                  {"currency", "MAD"},
                  {"method", cheque ? "CHECK" : "TRAITE"},
                  {"status", deposit == "ENCAISSE" ? "COMPLETED" : "PENDING"},
                  {"cheque_number", (cheque ? "CHQ " : "LCN ") + std::to_string(4'200'000 + n * 137)},
                  {"bank_name", kBanks[n % 7]},
                  {"drawer_name", client["name"]},
                  {"due_date", date_of(today_ + due_in * kDayMs)},
                  {"deposit_status", deposit},
                  {"commercial_id", rep},
                  {"commission_earned", deposit == "ENCAISSE" ? round2(invoice.total * rate) : 0.0}});
      payments_.push_back(row);
      ++n;
    }
  }

  // Held by reference, so the store must outlive the generator.
  CloudStore& store_;
  const int64_t today_;
  const std::string owner_;
  // The fixed seed is what makes the data repeatable; another value gives a different but equally
  // shaped set.
  std::mt19937 random_{20260101};
  // Filled by the stages and read across them. document() holds references into clients_ and
  // products_, so those lists must not grow while documents are being made.
  std::vector<Json> reps_, drivers_, products_, clients_, invoices_, lines_, payments_;
};

}  // namespace

// Does nothing once the store has any account, so it can be called at each start without adding to
// or replacing what is there.
void seed_demo(CloudStore& store, int64_t today_ms) {
  if (!store.accounts().empty()) return;
  const Account owner = store.create_account("Youssef Benali", kDemoAccountEmails[0], false);
  const Account admin = store.create_account("Salma El Idrissi", kDemoAccountEmails[1], false);
  // The owner is listed first because create_workspace gives the first member this workspace as
  // default. Both accounts were created without a personal workspace of their own.
  store.create_workspace({{"id", kWorkspaceId},
                          {"name", "Atlas Distribution SARL"},
                          {"type", "BUSINESS"},
                          {"ice", "001528763000042"},
                          {"identifiantFiscal", "40187236"},
                          {"registreCommerce", "RC Casablanca 318457"},
                          {"taxeProfessionnelle", "34251876"},
                          {"address", "Zone Industrielle Aïn Sebaâ, Lot 47"},
                          {"city", "Casablanca"},
                          {"cnss", "8734521"},
                          {"phone", "+212 522 35 48 90"},
                          {"fax", "+212 522 35 48 91"},
                          {"gsm", "+212 661 23 45 67"},
                          {"bankAccount", "011 780 0000123456789012 34"},
                          {"email", "contact@atlas-distribution.ma"},
                          {"is_default", true}},
                         {{owner.id, "OWNER"}, {admin.id, "ADMIN"}});
  // Runs after the workspace exists, since all its rows name that workspace. The owner's id
  // becomes the user_id of clients, documents and payments.
  Generator(store, today_ms, owner.id).run();
}

}  // namespace zellivant::cloud
