// The cloud service's side of signing a desktop in: account passwords, browser sign-ins and access tokens.
// Tokens are secrets of the desktop; the store keeps only their SHA-256 hashes (they are long random texts,
// so a fast hash suffices), and nothing here prints one.
#include <glib.h>

#include "cloud/cloud_store.h"
#include "cloud/password.h"
#include "store/statement.h"
#include "store/time_stamp.h"

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;
using store::has_row;
using store::must;
using store::must_prepare;
using store::Statement;
using store::Transaction;

// A token's last use is written at most this often, so that every synchronisation does not add a write.
constexpr int64_t kUseRecordedEveryMs = 60 * 60 * 1000;

// Gives 64 lower-case hexadecimal digits. GLib allocates the digest, so it is copied into a string
// and freed here.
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
      must_prepare(db, "SELECT account_id, created_ms, used_ms IS NOT NULL FROM sign_ins WHERE hash = ?");
  s.bind(1, hash);
  if (!has_row(s)) return std::nullopt;
  SignInRow row{std::nullopt, s.integer(1), s.integer(2) == 1};
  if (!s.is_null(0)) row.account_id = s.text(0);
  return row;
}

// The order of the tests decides the state: used wins over expired, and expired over approved, so
// an approval not collected in time lapses too. A sign-in aged exactly kSignInLifetimeMs is still
// good; one millisecond more and it is expired.
CloudStore::SignIn state_of(const SignInRow& row) {
  if (row.used) return CloudStore::SignIn::kUsed;
  if (store::unix_ms_now() - row.created_ms > CloudStore::kSignInLifetimeMs)
    return CloudStore::SignIn::kExpired;
  return row.account_id ? CloudStore::SignIn::kApproved : CloudStore::SignIn::kPending;
}

}  // namespace

void CloudStore::set_password(const std::string& account_id, const std::string& password) {
  Statement s = must_prepare(db_, "UPDATE accounts SET password = ? WHERE id = ?");
  s.bind(1, hash_password(password));
  s.bind(2, account_id);
  must(s.run());
}

bool CloudStore::has_password(const std::string& account_id) {
  Statement s = must_prepare(db_, "SELECT 1 FROM accounts WHERE id = ? AND password IS NOT NULL");
  s.bind(1, account_id);
  return has_row(s);
}

std::optional<Account> CloudStore::authenticate(const std::string& email, const std::string& password) {
  Statement s =
      must_prepare(db_,
                   "SELECT id, name, email, image, password FROM accounts WHERE email = ? COLLATE NOCASE "
                   "AND password IS NOT NULL");
  s.bind(1, email);
  if (!has_row(s)) {
    // As slow for an unknown address as for a wrong password, so the time taken does not tell which.
    verify_password(password, hash_password("", kPasswordIterations));
    return std::nullopt;
  }
  Account account{s.text(0), s.text(1), s.text(2), s.text(3)};
  if (!verify_password(password, s.text(4))) return std::nullopt;
  return account;
}

// Can be called again with the same token: a known one gets its present state back and keeps its
// created_ms, so asking again does not lengthen its life.
CloudStore::SignIn CloudStore::begin_sign_in(const std::string& token) {
  const int64_t now = store::unix_ms_now();
  // Sign-ins are short-lived; forget the old ones as new ones come.
  Statement purge = must_prepare(db_, "DELETE FROM sign_ins WHERE created_ms < ?");
  purge.bind(1, now - 24 * 60 * 60 * 1000);
  must(purge.run());
  const std::string hash = sha256_hex(token);
  if (auto row = find_sign_in(db_, hash)) return state_of(*row);
  Statement s = must_prepare(
      db_, "INSERT INTO sign_ins (hash, account_id, created_ms, used_ms) VALUES (?, NULL, ?, NULL)");
  s.bind(1, hash);
  s.bind(2, now);
  must(s.run());
  return SignIn::kPending;
}

// Goes through begin_sign_in first, so that a row exists for the UPDATE even when the token is
// new. The first account to approve keeps the sign-in: the same account approving again gets
// kApproved, another gets kOtherAccount and changes nothing.
CloudStore::SignIn CloudStore::approve_sign_in(const std::string& token, const std::string& account_id) {
  const SignIn state = begin_sign_in(token);
  if (state == SignIn::kExpired || state == SignIn::kUsed) return state;
  const std::string hash = sha256_hex(token);
  if (state == SignIn::kApproved) {
    return find_sign_in(db_, hash)->account_id == account_id ? SignIn::kApproved : SignIn::kOtherAccount;
  }
  Statement s = must_prepare(db_, "UPDATE sign_ins SET account_id = ? WHERE hash = ? AND account_id IS NULL");
  s.bind(1, account_id);
  s.bind(2, hash);
  must(s.run());
  return SignIn::kApproved;
}

// Answers a poll: 200 with success false while the token is pending or unknown, 410 once it has
// expired or been used, 409 when the account has no workspace, and 200 with the access token on
// success. Only success fills in the account id.
CloudStore::SignInStatus CloudStore::sign_in_status(const std::string& token, bool approve_all) {
  const Json pending = {{"success", false}};
  const std::string hash = sha256_hex(token);
  std::optional<SignInRow> row = find_sign_in(db_, hash);
  // An expired or used sign-in is not approved here. The row is read again because the copy above
  // predates the approval; with no accounts it stays missing or pending.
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

  // Of several workspaces the default one comes first, then the lowest rowid. The inner joins give
  // no row without a membership, and the 409 then leaves the sign-in unused, so a later poll can
  // still succeed until it expires.
  Statement who =
      must_prepare(db_,
                   "SELECT a.id, a.name, a.email, a.image, m.role, w.data FROM accounts a "
                   "JOIN members m ON m.account_id = a.id JOIN workspaces w ON w.id = m.workspace_id "
                   "WHERE a.id = ? ORDER BY m.is_default DESC, w.rowid LIMIT 1");
  who.bind(1, account_id);
  if (!has_row(who)) {
    return {409, {{"success", false}, {"error", "this account has no workspace"}}, std::nullopt};
  }
  Json user = {{"id", who.text(0)},
               {"name", who.text(1)},
               {"email", who.text(2)},
               {"image", who.is_null(3) ? Json() : Json(who.text(3))},
               {"role", who.text(4)}};
  // Parsing throws on malformed data; it comes before the transaction, so such a failure does not
  // use up the sign-in.
  const Json stored = Json::parse(who.text(5));
  Json workspace = Json::object();
  for (const char* name :
       {"id", "name", "type", "ice", "identifiantFiscal", "registreCommerce", "taxeProfessionnelle",
        "address", "city", "cnss", "phone", "fax", "gsm", "bankAccount", "email"}) {
    // A field missing from the stored data is sent as null, and stored fields outside this list
    // are not sent.
    workspace[name] = stored.value(name, Json());
  }

  // Marking the sign-in used and issuing its token is one step: a second poll can never get another.
  const int64_t now = store::unix_ms_now();
  const std::string access_token = new_secret();
  Transaction transaction = must(Transaction::begin(db_));
  Statement use = must_prepare(db_, "UPDATE sign_ins SET used_ms = ? WHERE hash = ? AND used_ms IS NULL");
  use.bind(1, now);
  use.bind(2, hash);
  must(use.run());
  // No changed row means another poll marked the sign-in first; this one leaves without
  // committing, and its new secret is neither stored nor sent.
  if (sqlite3_changes(db_) != 1) {
    return {410, {{"success", false}, {"error", "this sign-in was already completed"}}, std::nullopt};
  }
  Statement issue = must_prepare(db_,
                                 "INSERT INTO access_tokens (hash, account_id, created_at, last_used_ms) "
                                 "VALUES (?, ?, ?, ?)");
  issue.bind(1, sha256_hex(access_token));
  issue.bind(2, account_id);
  issue.bind(3, store::iso_time(now));
  issue.bind(4, now);
  must(issue.run());
  must(transaction.commit());
  return {200,
          {{"success", true}, {"user", user}, {"workspace", workspace}, {"accessToken", access_token}},
          account_id};
}

// The idle limit counts from the last recorded use, which may trail the real one by up to an hour:
// with 10:00 recorded, a request at 10:59 writes nothing, and idle time still runs from 10:00. A
// token past the limit is deleted as it is refused.
std::optional<std::string> CloudStore::account_for_token(const std::string& access_token) {
  const std::string hash = sha256_hex(access_token);
  const int64_t now = store::unix_ms_now();
  Statement s = must_prepare(db_, "SELECT account_id, last_used_ms FROM access_tokens WHERE hash = ?");
  s.bind(1, hash);
  if (!has_row(s)) return std::nullopt;
  const std::string account_id = s.text(0);
  const int64_t last_used = s.integer(1);
  // Lets go of the SELECT before the same connection writes to this table; both columns are copied
  // out first for that reason.
  s = Statement();
  if (now - last_used > kAccessTokenIdleMs) {
    revoke_token(access_token);
    return std::nullopt;
  }
  if (now - last_used > kUseRecordedEveryMs) {
    Statement touch = must_prepare(db_, "UPDATE access_tokens SET last_used_ms = ? WHERE hash = ?");
    touch.bind(1, now);
    touch.bind(2, hash);
    must(touch.run());
  }
  return account_id;
}

// False when no row had this hash, as for an unknown token or one already revoked.
bool CloudStore::revoke_token(const std::string& access_token) {
  Statement s = must_prepare(db_, "DELETE FROM access_tokens WHERE hash = ?");
  s.bind(1, sha256_hex(access_token));
  must(s.run());
  return sqlite3_changes(db_) > 0;
}

}  // namespace zellivant::cloud
