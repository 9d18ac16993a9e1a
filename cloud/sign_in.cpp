// The cloud service's side of signing a desktop in: account passwords, browser sign-ins and access tokens.
// Tokens are secrets of the desktop; the store keeps only their SHA-256 hashes (they are long random texts,
// so a fast hash suffices), and nothing here prints one.
#include <glib.h>

#include "cloud/cloud_store.h"
#include "cloud/password.h"
#include "cloud/statements.h"

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;
using store::Statement;

// A token's last use is written at most this often, so that every synchronisation does not add a write.
constexpr int64_t kUseRecordedEveryMs = 60 * 60 * 1000;

std::string sha256_hex(const std::string& text) {
  gchar* digest =
      g_compute_checksum_for_string(G_CHECKSUM_SHA256, text.c_str(), static_cast<gssize>(text.size()));
  std::string hex(digest);
  g_free(digest);
  return hex;
}

struct SignInRow {
  std::optional<std::string> account_id;
  int64_t created_ms;
  bool used;
};

std::optional<SignInRow> find_sign_in(sqlite3* db, const std::string& hash) {
  Statement s =
      prepare(db, "SELECT account_id, created_ms, used_ms IS NOT NULL FROM sign_ins WHERE hash = ?");
  bind_value(s, 1, hash);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  SignInRow row{std::nullopt, sqlite3_column_int64(s.get(), 1), sqlite3_column_int(s.get(), 2) == 1};
  if (sqlite3_column_type(s.get(), 0) != SQLITE_NULL) row.account_id = column_text(s, 0);
  return row;
}

CloudStore::SignIn state_of(const SignInRow& row) {
  if (row.used) return CloudStore::SignIn::kUsed;
  if (now_ms() - row.created_ms > CloudStore::kSignInLifetimeMs) return CloudStore::SignIn::kExpired;
  return row.account_id ? CloudStore::SignIn::kApproved : CloudStore::SignIn::kPending;
}

}  // namespace

void CloudStore::set_password(const std::string& account_id, const std::string& password) {
  Statement s = prepare(db_, "UPDATE accounts SET password = ? WHERE id = ?");
  bind_value(s, 1, hash_password(password));
  bind_value(s, 2, account_id);
  step_done(db_, s);
}

bool CloudStore::has_password(const std::string& account_id) {
  Statement s = prepare(db_, "SELECT 1 FROM accounts WHERE id = ? AND password IS NOT NULL");
  bind_value(s, 1, account_id);
  return sqlite3_step(s.get()) == SQLITE_ROW;
}

std::optional<Account> CloudStore::authenticate(const std::string& email, const std::string& password) {
  Statement s =
      prepare(db_,
              "SELECT id, name, email, image, password FROM accounts WHERE email = ? COLLATE NOCASE "
              "AND password IS NOT NULL");
  bind_value(s, 1, email);
  if (sqlite3_step(s.get()) != SQLITE_ROW) {
    // As slow for an unknown address as for a wrong password, so the time taken does not tell which.
    verify_password(password, hash_password("", kPasswordIterations));
    return std::nullopt;
  }
  Account account{column_text(s, 0), column_text(s, 1), column_text(s, 2), column_text(s, 3)};
  if (!verify_password(password, column_text(s, 4))) return std::nullopt;
  return account;
}

CloudStore::SignIn CloudStore::begin_sign_in(const std::string& token) {
  const int64_t now = now_ms();
  // Sign-ins are short-lived; forget the old ones as new ones come.
  Statement purge = prepare(db_, "DELETE FROM sign_ins WHERE created_ms < ?");
  sqlite3_bind_int64(purge.get(), 1, now - 24 * 60 * 60 * 1000);
  step_done(db_, purge);
  const std::string hash = sha256_hex(token);
  if (auto row = find_sign_in(db_, hash)) return state_of(*row);
  Statement s =
      prepare(db_, "INSERT INTO sign_ins (hash, account_id, created_ms, used_ms) VALUES (?, NULL, ?, NULL)");
  bind_value(s, 1, hash);
  sqlite3_bind_int64(s.get(), 2, now);
  step_done(db_, s);
  return SignIn::kPending;
}

CloudStore::SignIn CloudStore::approve_sign_in(const std::string& token, const std::string& account_id) {
  const SignIn state = begin_sign_in(token);
  if (state == SignIn::kExpired || state == SignIn::kUsed) return state;
  const std::string hash = sha256_hex(token);
  if (state == SignIn::kApproved) {
    return find_sign_in(db_, hash)->account_id == account_id ? SignIn::kApproved : SignIn::kOtherAccount;
  }
  Statement s = prepare(db_, "UPDATE sign_ins SET account_id = ? WHERE hash = ? AND account_id IS NULL");
  bind_value(s, 1, account_id);
  bind_value(s, 2, hash);
  step_done(db_, s);
  return SignIn::kApproved;
}

CloudStore::SignInStatus CloudStore::sign_in_status(const std::string& token, bool approve_all) {
  const Json pending = {{"success", false}};
  const std::string hash = sha256_hex(token);
  std::optional<SignInRow> row = find_sign_in(db_, hash);
  if (approve_all && (!row || state_of(*row) == SignIn::kPending)) {
    const std::vector<Account> all = accounts();
    if (!all.empty()) approve_sign_in(token, all.front().id);
    row = find_sign_in(db_, hash);
  }
  if (!row) return {200, pending, std::nullopt};
  switch (state_of(*row)) {
    case SignIn::kPending:
    case SignIn::kOtherAccount:
      return {200, pending, std::nullopt};
    case SignIn::kExpired:
      return {410, {{"success", false}, {"error", "this sign-in has expired: start it again"}}, std::nullopt};
    case SignIn::kUsed:
      return {410, {{"success", false}, {"error", "this sign-in was already completed"}}, std::nullopt};
    case SignIn::kApproved:
      break;
  }
  const std::string account_id = *row->account_id;

  Statement who = prepare(db_,
                          "SELECT a.id, a.name, a.email, a.image, m.role, w.data FROM accounts a "
                          "JOIN members m ON m.account_id = a.id JOIN workspaces w ON w.id = m.workspace_id "
                          "WHERE a.id = ? ORDER BY m.is_default DESC, w.rowid LIMIT 1");
  bind_value(who, 1, account_id);
  if (sqlite3_step(who.get()) != SQLITE_ROW) {
    return {409, {{"success", false}, {"error", "this account has no workspace"}}, std::nullopt};
  }
  Json user = {
      {"id", column_text(who, 0)},
      {"name", column_text(who, 1)},
      {"email", column_text(who, 2)},
      {"image", sqlite3_column_type(who.get(), 3) == SQLITE_NULL ? Json() : Json(column_text(who, 3))},
      {"role", column_text(who, 4)}};
  const Json stored = Json::parse(column_text(who, 5));
  Json workspace = Json::object();
  for (const char* name :
       {"id", "name", "type", "ice", "identifiantFiscal", "registreCommerce", "taxeProfessionnelle",
        "address", "city", "cnss", "phone", "fax", "gsm", "bankAccount", "email"}) {
    workspace[name] = stored.value(name, Json());
  }

  // Marking the sign-in used and issuing its token is one step: a second poll can never get another.
  const int64_t now = now_ms();
  const std::string access_token = new_secret();
  Transaction transaction(db_);
  Statement use = prepare(db_, "UPDATE sign_ins SET used_ms = ? WHERE hash = ? AND used_ms IS NULL");
  sqlite3_bind_int64(use.get(), 1, now);
  bind_value(use, 2, hash);
  step_done(db_, use);
  if (sqlite3_changes(db_) != 1) {
    return {410, {{"success", false}, {"error", "this sign-in was already completed"}}, std::nullopt};
  }
  Statement issue = prepare(db_,
                            "INSERT INTO access_tokens (hash, account_id, created_at, last_used_ms) "
                            "VALUES (?, ?, ?, ?)");
  bind_value(issue, 1, sha256_hex(access_token));
  bind_value(issue, 2, account_id);
  bind_value(issue, 3, iso_time(now));
  sqlite3_bind_int64(issue.get(), 4, now);
  step_done(db_, issue);
  transaction.commit();
  return {200,
          {{"success", true}, {"user", user}, {"workspace", workspace}, {"accessToken", access_token}},
          account_id};
}

std::optional<std::string> CloudStore::account_for_token(const std::string& access_token) {
  const std::string hash = sha256_hex(access_token);
  const int64_t now = now_ms();
  Statement s = prepare(db_, "SELECT account_id, last_used_ms FROM access_tokens WHERE hash = ?");
  bind_value(s, 1, hash);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  const std::string account_id = column_text(s, 0);
  const int64_t last_used = sqlite3_column_int64(s.get(), 1);
  s = Statement();
  if (now - last_used > kAccessTokenIdleMs) {
    revoke_token(access_token);
    return std::nullopt;
  }
  if (now - last_used > kUseRecordedEveryMs) {
    Statement touch = prepare(db_, "UPDATE access_tokens SET last_used_ms = ? WHERE hash = ?");
    sqlite3_bind_int64(touch.get(), 1, now);
    bind_value(touch, 2, hash);
    step_done(db_, touch);
  }
  return account_id;
}

bool CloudStore::revoke_token(const std::string& access_token) {
  Statement s = prepare(db_, "DELETE FROM access_tokens WHERE hash = ?");
  bind_value(s, 1, sha256_hex(access_token));
  step_done(db_, s);
  return sqlite3_changes(db_) > 0;
}

}  // namespace zellivant::cloud
