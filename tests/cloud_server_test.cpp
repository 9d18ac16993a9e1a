// The cloud service over real HTTP, as a hostile peer would try it: oversized, deeply nested or mistyped
// bodies, foreign Host names, forged, lapsed and revoked tokens, replayed or hijacked sign-ins, another
// account's workspace. Every refusal must be a 4xx with a JSON error and leave the service answering.

#include <chrono>
#include <regex>

#include <gtest/gtest.h>

#include "cloud/password.h"
#include "cloud_test_support.h"
#include "store_test_support.h"

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;
using testing::raw_exchange;
using testing::request_text;
using testing::RunningService;

constexpr const char* kOwnerPassword = "owner-password";
constexpr const char* kOtherPassword = "other-password";

// Each test gets its own directory, file and running service. The helpers speak raw HTTP to the
// service, while sql() reaches the same file from the side to change rows directly.
class CloudServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }

  void start(ServerOptions options) {
    // The old service goes first, so its store has let go of the file before the new one opens it.
    // That makes start a restart: same data, new options and fresh in-memory state.
    service_.reset();
    auto opened = CloudStore::open(file());
    ASSERT_TRUE(opened.ok()) << opened.error();
    std::unique_ptr<CloudStore> store = std::move(opened).value();
    // Only a new file is filled; after a restart the accounts, sign-ins and tokens are those
    // already stored.
    if (store->accounts().empty()) {
      owner_ = store->create_account("Owner", "owner@example.ma", false).id;
      store->create_workspace({{"id", "ws-owner"}, {"name", "Atlas"}}, {{owner_, "OWNER"}});
      other_ = store->create_account("Other", "other@example.ma", false).id;
      store->create_workspace({{"id", "ws-other"}, {"name", "Rival"}}, {{other_, "OWNER"}});
      // The stored form carries its own iteration count: a cheap one keeps the test quick.
      sql("UPDATE accounts SET password = '" + hash_password(kOwnerPassword, 1000) + "' WHERE id = '" +
          owner_ + "'");
      sql("UPDATE accounts SET password = '" + hash_password(kOtherPassword, 1000) + "' WHERE id = '" +
          other_ + "'");
    }
    service_ = std::make_unique<RunningService>(std::move(store), std::move(options));
    ASSERT_TRUE(service_->error().empty()) << service_->error();
  }

  std::filesystem::path file() const { return temp_.path() / "cloud.db"; }

  // A statement on the service's file through a connection of its own, as an administrator would.
  void sql(const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // The running service has the file open too, so a lock it holds is waited for up to 5 seconds.
    sqlite3_busy_timeout(db, 5000);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
    sqlite3_free(message);
    sqlite3_close(db);
  }

  testing::HttpAnswer send(const std::string& request) { return raw_exchange(service_->port(), request); }

  // The approval form's hidden page token, from the sign-in page for `token`.
  std::string page_token(const std::string& token) {
    // Every call loads the page again for a token of its own. A page without the field gives "",
    // which approve then sends as an empty token.
    const testing::HttpAnswer page = send(request_text("GET", "/desktop-auth/init?token=" + token));
    std::smatch found;
    if (!std::regex_search(page.body, found, std::regex("name=\"page\" value=\"([0-9a-f]+)\""))) return "";
    return found[1];
  }

  testing::HttpAnswer approve(const std::string& token, const std::string& page, const std::string& email,
                              const std::string& password) {
    g_autofree char* form = soup_form_encode("token", token.c_str(), "page", page.c_str(), "email",
                                             email.c_str(), "password", password.c_str(), nullptr);
    return send(request_text("POST", "/desktop-auth/approve", form,
                             "Content-Type: application/x-www-form-urlencoded\r\n"));
  }

  testing::HttpAnswer status(const std::string& token) {
    return send(request_text("GET", "/desktop-auth/status?token=" + token));
  }

  // An access token got through the browser sign-in, as the desktop gets one.
  std::string sign_in(const std::string& token, const std::string& email, const std::string& password) {
    // The three steps of a sign-in: load the page, approve with its token, then collect the access
    // token by a status request. The checks do not stop the test, and a reply without accessToken
    // gives "", so a caller sees the failure as an empty token.
    EXPECT_EQ(approve(token, page_token(token), email, password).status, 200u);
    const testing::HttpAnswer answer = status(token);
    EXPECT_EQ(answer.status, 200u) << answer.body;
    return Json::parse(answer.body).value("accessToken", "");
  }

  testing::HttpAnswer sync(const std::string& access_token, const std::string& body) {
    return send(request_text("POST", "/api/sync", body, "Authorization: Bearer " + access_token + "\r\n"));
  }

  // With no clients given the sync changes no row, which makes it a plain test of whether a token
  // and a workspace are accepted.
  static std::string sync_body(const std::string& workspace, const Json& clients = Json::array()) {
    return Json{{"workspaceId", workspace}, {"lastSyncedAt", nullptr}, {"changes", {{"clients", clients}}}}
        .dump();
  }

  // Members are destroyed in reverse order, so the service stops before temp_ goes.
  store::testing::TempDir temp_;
  std::unique_ptr<RunningService> service_;
  std::string owner_, other_;
};

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(CloudServerTest, RefusesHostileRequestsWithAShortJsonErrorAndKeepsServing) {
  const std::string token = sign_in(std::string(32, 'a'), "owner@example.ma", kOwnerPassword);
  ASSERT_FALSE(token.empty());
  const std::string bearer = "Authorization: Bearer " + token + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    unsigned status;
  };
  // The row already lies four levels deep (body, changes, clients, row), so 70 more make 74
  // against 64. The text field has 1,048,577 bytes against 1,048,576, the form 17,408 against
  // 16,384, and the declared 314,572,800 bytes are 300 MB against 64. The large body without a
  // token is not valid JSON either, yet must get 401 rather than 400, which shows that the token
  // is asked for before the body is parsed.
  const Case cases[] = {
      {"nesting beyond 64 levels",
       request_text("POST", "/api/sync",
                    R"({"workspaceId":"ws-owner","lastSyncedAt":null,"changes":{"clients":[{"id":"c1","x":)" +
                        nested(70) + "}]}}",
                    bearer),
       413},
      {"58,000 levels in one row (once a crash)",
       request_text("POST", "/api/sync",
                    R"({"workspaceId":"ws-owner","lastSyncedAt":null,"changes":{"clients":[{"id":"c1","x":)" +
                        nested(58'000) + "}]}}",
                    bearer),
       413},
      {"a text field over 1 MB",
       request_text(
           "POST", "/api/sync",
           sync_body("ws-owner", Json::array({{{"id", "c1"}, {"name", std::string((1 << 20) + 1, 'x')}}})),
           bearer),
       413},
      {"a declared body over 64 MB, never sent",
       "POST /api/sync HTTP/1.1\r\nHost: 127.0.0.1\r\n" + bearer + "Content-Length: 314572800\r\n\r\n", 413},
      {"a large body before any token",
       "POST /api/sync HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n" +
           std::string(1'000'000, '['),
       401},
      {"a body of unknown length",
       "POST /api/sync HTTP/1.1\r\nHost: 127.0.0.1\r\n" + bearer +
           "Transfer-Encoding: chunked\r\n\r\n5\r\n{}{}{\r\n0\r\n\r\n",
       411},
      {"a form body over 16 KB",
       request_text("POST", "/desktop-auth/approve", std::string(17 << 10, 'a'),
                    "Content-Type: application/x-www-form-urlencoded\r\n"),
       413},
      {"a body on a GET", request_text("GET", "/", std::string(100, 'a')), 413},
      {"not JSON", request_text("POST", "/api/sync", "{\"workspaceId\":", bearer), 400},
      {"a workspace id that is a number",
       request_text("POST", "/api/sync", R"({"workspaceId":7,"changes":{}})", bearer), 400},
      {"rows that are not an array",
       request_text("POST", "/api/sync", R"({"workspaceId":"ws-owner","changes":{"clients":{"id":"c1"}}})",
                    bearer),
       400},
      {"a body that is an array", request_text("POST", "/api/sync", "[]", bearer), 400},
      {"another account's workspace", request_text("POST", "/api/sync", sync_body("ws-other"), bearer), 403},
      {"no token", request_text("POST", "/api/sync", sync_body("ws-owner")), 401},
      {"a forged token",
       request_text("POST", "/api/sync", sync_body("ws-owner"), "Authorization: Bearer forged\r\n"), 401},
      {"a token without its scheme",
       request_text("POST", "/api/sync", sync_body("ws-owner"), "Authorization: " + token + "\r\n"), 401},
      {"a foreign Host (DNS rebinding)", request_text("GET", "/", "", "", "attacker.example"), 421},
      {"a foreign Host with the right port",
       request_text("GET", "/", "", "", "attacker.example:" + std::to_string(service_->port())), 421},
      {"a Host that only starts like ours", request_text("GET", "/", "", "", "127.0.0.1.attacker.example"),
       421},
      {"a sync through a foreign Host",
       request_text("POST", "/api/sync", sync_body("ws-owner"), bearer, "attacker.example"), 421},
      {"no Host at all", "GET / HTTP/1.0\r\n\r\n", 421},
      {"a malformed sign-in token", request_text("GET", "/desktop-auth/status?token=../../etc"), 400},
      {"a sign-in page for a malformed token", request_text("GET", "/desktop-auth/init?token=%3Cscript%3E"),
       400},
      {"an unknown path", request_text("GET", "/admin"), 404},
      {"GET on the sync endpoint", request_text("GET", "/api/sync", "", bearer), 405},
  };
  // The cases run against one service in turn, so a case that brought it down would fail those
  // after it.
  for (const Case& c : cases) {
    const testing::HttpAnswer answer = send(c.request);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.substr(0, 200);
    // The sign-in pages answer the browser with a page; everything else with a short JSON error.
    if (answer.headers.find("text/html") != std::string::npos) continue;
    // Without exceptions a body that is not JSON parses to a discarded value, which is no object,
    // so the case is reported and the loop goes on.
    const Json error = Json::parse(answer.body, nullptr, /*allow_exceptions=*/false);
    EXPECT_TRUE(error.is_object() && error.contains("error")) << c.what << ": " << answer.body.substr(0, 200);
    // A refusal that echoed a megabyte of input back would break this bound.
    EXPECT_LT(answer.body.size(), 300u) << c.what;
  }
  // The names the service answers to, and the service still serving its account after all that.
  EXPECT_EQ(send(request_text("GET", "/", "", "", "localhost:" + std::to_string(service_->port()))).status,
            200u);
  EXPECT_EQ(send(request_text("GET", "/", "", "", "LOCALHOST")).status, 200u);
  // The same token still works, with text beyond ASCII in a row, so the refusals did not end its
  // session.
  const testing::HttpAnswer fine =
      sync(token, sync_body("ws-owner", Json::array({{{"id", "c1"}, {"name", "Café"}}})));
  EXPECT_EQ(fine.status, 200u) << fine.body;
}

TEST_F(CloudServerTest, ANameGivenAsHostIsAcceptedBesideTheAddress) {
  ServerOptions options;
  // A name added here joins the built-in ones: the address still answers, and a neighbour in the
  // same domain is refused, so sharing the domain is not enough.
  options.host_names = {"erp.bureau.lan"};
  start(options);
  EXPECT_EQ(send(request_text("GET", "/", "", "", "erp.bureau.lan:8787")).status, 200u);
  EXPECT_EQ(send(request_text("GET", "/", "", "", "127.0.0.1")).status, 200u);
  EXPECT_EQ(send(request_text("GET", "/", "", "", "other.bureau.lan")).status, 421u);
}

TEST_F(CloudServerTest, ASignInNeedsThePasswordAndItsPageAndYieldsOneTokenOnce) {
  const std::string token(32, 'b');
  EXPECT_EQ(Json::parse(status(token).body), Json({{"success", false}}));
  const std::string page = page_token(token);
  ASSERT_FALSE(page.empty());
  const testing::HttpAnswer page_html = send(request_text("GET", "/desktop-auth/init?token=" + token));
  EXPECT_EQ(page_html.body.find("other@example.ma"), std::string::npos) << "the page lists no account";

  // This wrong password uses up the page token too, which is why the right password with the same
  // page is refused further down.
  EXPECT_EQ(approve(token, page, "owner@example.ma", "wrong").status, 403u);
  // An unknown address gets the same 403 as a wrong password, so the status does not tell which of
  // the two was wrong.
  EXPECT_EQ(approve(token, page_token(token), "nobody@example.ma", kOwnerPassword).status, 403u);
  EXPECT_EQ(approve(token, "", "owner@example.ma", kOwnerPassword).status, 403u) << "no page token";
  EXPECT_EQ(approve(token, page, "owner@example.ma", kOwnerPassword).status, 403u)
      << "a page token is used once";
  // The page token is bound to its sign-in: one issued for the sign-in of c's does not approve the
  // one of b's.
  EXPECT_EQ(approve(token, page_token(std::string(32, 'c')), "owner@example.ma", kOwnerPassword).status, 403u)
      << "another sign-in's page token";
  EXPECT_EQ(Json::parse(status(token).body), Json({{"success", false}}));
  // Guessing is stopped after ten wrong passwords, the right one included.
  for (int i = 0; i < 8; ++i) approve(token, page_token(token), "owner@example.ma", "guess");
  // The eight guesses follow one wrong password and one unknown address, ten failed credentials in
  // all, so even the right password now gets 429.
  EXPECT_EQ(approve(token, page_token(token), "owner@example.ma", kOwnerPassword).status, 429u);
  start({});  // the count is the running service's own

  // Taken while the sign-in is still open, so that the second account later presents a page token
  // that was not used and its 409 comes from the binding alone.
  const std::string later_page = page_token(token);
  // The address matches in capitals as well, although the account was created in lower case.
  EXPECT_EQ(approve(token, page_token(token), "OWNER@example.ma", kOwnerPassword).status, 200u);
  // Bound to the account that approved it: another account's approval does not take it over.
  EXPECT_EQ(approve(token, later_page, "other@example.ma", kOtherPassword).status, 409u);

  // The first status request after the approval hands out the access token and closes the sign-in;
  // the replay gets 410 and no token, and the sign-in page answers 410 as well.
  const testing::HttpAnswer first = status(token);
  ASSERT_EQ(first.status, 200u);
  const Json result = Json::parse(first.body);
  EXPECT_EQ(result["user"]["id"], owner_);
  EXPECT_EQ(result["workspace"]["id"], "ws-owner");
  const std::string access_token = result["accessToken"];
  EXPECT_EQ(access_token.size(), 64u);
  const testing::HttpAnswer replay = status(token);
  EXPECT_EQ(replay.status, 410u);
  EXPECT_FALSE(Json::parse(replay.body).contains("accessToken"));
  EXPECT_EQ(send(request_text("GET", "/desktop-auth/init?token=" + token)).status, 410u);

  // The store keeps hashes only: neither token is in the file.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (const std::string& secret : {token, access_token}) {
    for (const char* table : {"sign_ins", "access_tokens"}) {
      // Both secrets are looked up in both tables as they are; a count above 0 would mean that one
      // was stored in the clear.
      const std::string query = std::string("SELECT count(*) FROM ") + table + " WHERE hash = ?";
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr);
      sqlite3_bind_text(s, 1, secret.c_str(), -1, SQLITE_STATIC);
      // count(*) gives a row even when nothing matches. A failed prepare leaves s null, and
      // stepping null gives no SQLITE_ROW, so a missing table fails here instead of passing.
      ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
      EXPECT_EQ(sqlite3_column_int(s, 0), 0) << table;
      sqlite3_finalize(s);
    }
  }
  sqlite3_close(db);

  // The access log has a line per request, with the account once known, and never a token.
  const std::vector<std::string> log = service_->log();
  // This log belongs to the service started by the restart above. Since then came three loads of
  // the page, two approvals and two status requests, which makes 7.
  EXPECT_GE(log.size(), 7u);
  bool status_line = false;
  for (const std::string& line : log) {
    EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(line.find(access_token), std::string::npos) << line;
    // rfind from position 0 tests for a prefix. The status request that yielded the token must end
    // its line with the owner's account id.
    if (line.rfind("GET /desktop-auth/status 200 ", 0) == 0 && line.ends_with(owner_)) status_line = true;
  }
  EXPECT_TRUE(status_line);
}

TEST_F(CloudServerTest, SignInsExpireAfterTenMinutesAndAccessTokensAfterThirtyIdleDays) {
  const std::string fresh(32, 'd'), stale(32, 'e');
  const std::string access_token = sign_in(fresh, "owner@example.ma", kOwnerPassword);
  EXPECT_EQ(sync(access_token, sync_body("ws-owner")).status, 200u);

  const std::string page = page_token(stale);
  // Ageing the row stands in for waiting: 11 minutes are 660,000 ms, past the limit of ten. The
  // condition on used_ms spares the sign-in already collected.
  sql("UPDATE sign_ins SET created_ms = created_ms - 11 * 60 * 1000 WHERE used_ms IS NULL");
  // Page token and password are right, so the 410 comes from the age alone.
  EXPECT_EQ(approve(stale, page, "owner@example.ma", kOwnerPassword).status, 410u);
  EXPECT_EQ(status(stale).status, 410u);
  EXPECT_EQ(send(request_text("GET", "/desktop-auth/init?token=" + stale)).status, 410u);

  // A day is 86,400,000 ms. 29 days back is still within the limit; the later shift of 31 days is
  // beyond it even if the accepted sync between them renewed the time.
  sql("UPDATE access_tokens SET last_used_ms = last_used_ms - 29 * 86400000");
  EXPECT_EQ(sync(access_token, sync_body("ws-owner")).status, 200u) << "used within 30 days";
  sql("UPDATE access_tokens SET last_used_ms = last_used_ms - 31 * 86400000");
  EXPECT_EQ(sync(access_token, sync_body("ws-owner")).status, 401u);
}

TEST_F(CloudServerTest, SigningOutRevokesTheCallersTokenOnly) {
  const std::string first = sign_in(std::string(32, 'f'), "owner@example.ma", kOwnerPassword);
  const std::string second = sign_in(std::string(32, '1'), "owner@example.ma", kOwnerPassword);
  ASSERT_NE(first, second);
  // Signing out asks for a valid token itself: a forged one gets 401, and so does the caller's own
  // once it has been revoked.
  EXPECT_EQ(
      send(request_text("POST", "/desktop-auth/sign-out", "{}", "Authorization: Bearer forged\r\n")).status,
      401u);
  const testing::HttpAnswer out =
      send(request_text("POST", "/desktop-auth/sign-out", "{}", "Authorization: Bearer " + first + "\r\n"));
  EXPECT_EQ(out.status, 200u);
  EXPECT_EQ(sync(first, sync_body("ws-owner")).status, 401u);
  EXPECT_EQ(
      send(request_text("POST", "/desktop-auth/sign-out", "{}", "Authorization: Bearer " + first + "\r\n"))
          .status,
      401u);
  EXPECT_EQ(sync(second, sync_body("ws-owner")).status, 200u);
}

TEST_F(CloudServerTest, ApprovingEverySignInIsOnlyForThisMachine) {
  ServerOptions options;
  options.approve_all = true;
  start(options);
  // No page and no approval come first: the status request itself approves the sign-in, here for
  // the owner, the first account created.
  const testing::HttpAnswer approved = status(std::string(32, '2'));
  EXPECT_EQ(approved.status, 200u);
  EXPECT_EQ(Json::parse(approved.body)["user"]["id"], owner_);
  EXPECT_EQ(status(std::string(32, '2')).status, 410u) << "once, here too";

  // Stopped by hand, because this time the service is built without start, to listen on every
  // interface.
  service_.reset();
  auto opened = CloudStore::open(file());
  ASSERT_TRUE(opened.ok());
  RunningService everywhere(std::move(opened).value(), options, "0.0.0.0");
  // Approving everyone is refused beyond loopback; the refusal shows as an error text, not as an
  // exception.
  EXPECT_NE(everywhere.error().find("loopback"), std::string::npos) << everywhere.error();
}

TEST_F(CloudServerTest, ServesHttpsOnlyWithACertificate) {
  const std::filesystem::path certificate = temp_.path() / "cert.pem", key = temp_.path() / "key.pem";
  // The client connects by address, so the certificate needs the loopback address as an
  // alternative name; the common name localhost would not match it.
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj /CN=localhost "
      "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
      key.string() + "' -out '" + certificate.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl is needed";
  ServerOptions options;
  options.tls_certificate_file = certificate.string();
  options.tls_key_file = key.string();
  start(options);
  EXPECT_EQ(service_->url().rfind("https://127.0.0.1:", 0), 0u) << service_->url();

  g_autoptr(GError) failure = nullptr;
  // A self-signed certificate is its own issuer, so trusting it directly lets the session verify
  // the service without turning checks off.
  g_autoptr(GTlsDatabase) trusted = g_tls_file_database_new(certificate.c_str(), &failure);
  ASSERT_NE(trusted, nullptr) << failure->message;
  g_autoptr(SoupSession) session = soup_session_new_with_options("tls-database", trusted, nullptr);
  g_autoptr(SoupMessage) message = soup_message_new(
      "GET", (service_->url() + "/desktop-auth/status?token=" + std::string(32, '3')).c_str());
  g_autoptr(GBytes) body = soup_session_send_and_read(session, message, nullptr, &failure);
  ASSERT_NE(body, nullptr) << failure->message;
  EXPECT_EQ(soup_message_get_status(message), 200u);
  EXPECT_EQ(std::string(static_cast<const char*>(g_bytes_get_data(body, nullptr)), g_bytes_get_size(body)),
            R"({"success":false})");
  // A plain request to the TLS port gets no HTTP answer, which shows as status 0.
  EXPECT_EQ(send(request_text("GET", "/")).status, 0u) << "no plain HTTP beside it";

  // A certificate without its key must stop the start with an error instead of falling back to
  // plain HTTP.
  options.tls_key_file.clear();
  auto opened = CloudStore::open(temp_.path() / "other.db");
  ASSERT_TRUE(opened.ok());
  RunningService half(std::move(opened).value(), options);
  EXPECT_NE(half.error().find("certificate and its key"), std::string::npos) << half.error();
}

TEST_F(CloudServerTest, ClosesAConnectionThatSaysNothing) {
  ServerOptions options;
  // One second lies well below the 20 given to raw_exchange, and the bound of 10 falls between
  // them, so a pass means that the service closed first.
  options.idle_timeout_seconds = 1;
  start(options);
  // A kept-alive connection after its answer, and one that never sends a byte.
  for (const char* request : {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", ""}) {
    const auto started = std::chrono::steady_clock::now();
    // The answer is ignored; only the time until the connection ends counts. HTTP/1.1 keeps it
    // open by default after the reply.
    raw_exchange(service_->port(), request, 20);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
        << "closed by the service, not by the client's own time-out: " << request;
  }
}

}  // namespace
}  // namespace zellivant::cloud
