// The stand-in cloud service's records: accounts and their workspaces, browser sign-ins, access tokens,
// and each workspace's synchronised rows stamped with the service's own clock. One SQLite file; one
// thread uses a store at a time (the server's main loop, or a test).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "store/connection.h"
#include "store/result.h"

namespace zellivant::cloud {

struct Account {
  std::string id;
  std::string name;
  std::string email;
  std::string image;
};

// An HTTP answer: status and a JSON body.
struct Answer {
  unsigned status;
  std::string body;
};

class CloudStore {
 public:
  // Opens (creating if missing) the store in `file`.
  static Result<std::unique_ptr<CloudStore>> open(const std::filesystem::path& file);
  ~CloudStore();
  CloudStore(const CloudStore&) = delete;
  CloudStore& operator=(const CloudStore&) = delete;

  std::vector<Account> accounts();
  std::optional<Account> account_by_email(const std::string& email);

  // An account (with a personal workspace of its own, its default, when `personal_workspace`), or the
  // existing account of that e-mail.
  Account create_account(const std::string& name, const std::string& email, bool personal_workspace = true);

  // A workspace `identity` (id, name, type, compliance identifiers, contacts, …) with `members`
  // ({account id, role}); the first member's default workspace becomes this one.
  void create_workspace(const nlohmann::json& identity,
                        const std::vector<std::pair<std::string, std::string>>& members);

  // Rows written as another device would: each stamped with one new server time. Kinds as in
  // store::synced_kinds().
  void put_rows(const std::string& workspace_id, const std::string& kind,
                const std::vector<nlohmann::json>& rows);

  // The live rows of one kind of a workspace, as stored (for tests).
  std::vector<nlohmann::json> live_rows(const std::string& workspace_id, const std::string& kind);

  // Account passwords, hashed as the desktop hashes its own.
  void set_password(const std::string& account_id, const std::string& password);
  bool has_password(const std::string& account_id);
  // The account of `email` (any case) when `password` is its password.
  std::optional<Account> authenticate(const std::string& email, const std::string& password);

  // Browser sign-in with a token the desktop made: the service keeps only its hash; it lasts
  // kSignInLifetimeMs from when the service first saw it, is bound to the first account that approves it,
  // and yields one access token, once. Access tokens are kept hashed too and lapse after
  // kAccessTokenIdleMs without use.
  static constexpr int64_t kSignInLifetimeMs = 10 * 60 * 1000;
  static constexpr int64_t kAccessTokenIdleMs = 30LL * 24 * 60 * 60 * 1000;
  enum class SignIn { kPending, kApproved, kExpired, kUsed, kOtherAccount };
  SignIn begin_sign_in(const std::string& token);
  SignIn approve_sign_in(const std::string& token, const std::string& account_id);

  // The desktop's poll for `token`: 200 {"success": false} while pending; once approved, 200 with the
  // sign-in result and the one `accessToken`; 410 with an error when it has expired or was used. With
  // `approve_all`, a pending or unknown token is approved for the first account.
  struct SignInStatus {
    unsigned status;
    nlohmann::json body;
    std::optional<std::string> account_id;  // when this poll issued an access token
  };
  SignInStatus sign_in_status(const std::string& token, bool approve_all);

  // The account an access token was issued to, while it is neither revoked nor lapsed; counts as a use.
  std::optional<std::string> account_for_token(const std::string& access_token);
  // Revokes `access_token`; false when it was not a live token.
  bool revoke_token(const std::string& access_token);

  // POST /api/sync for `account_id` with the parsed request body.
  Answer sync(const std::string& account_id, const nlohmann::json& request);

  // The same, from the raw body: 400 when it is not JSON.
  Answer sync_text(const std::string& account_id, const std::string& body);

  bool has_rows();

  // The size past which an answer stops and says where its next page starts (a desktop's memory is bounded).
  void set_page_bytes(size_t bytes) { page_bytes_ = bytes; }

 private:
  explicit CloudStore(std::unique_ptr<store::Connection> connection);
  std::string next_time();
  std::string new_secret();

  std::unique_ptr<store::Connection> connection_;
  sqlite3* db_;  // connection_'s
  size_t page_bytes_ = 8u << 20;
};

}  // namespace zellivant::cloud
