/*
 * Lets the page sign in to the cloud service, synchronise, settle conflicts and sign out. Sign-in
 * status polls the service and puts the access token it yields into the secret store;
 * synchronisation and sign-out load it from there. Synchronisation and conflict answers write to
 * the same database, so both take one process-wide mutex before they lease a connection. The last
 * completed sign-in is remembered in process-wide state, which sign-out clears. Arguments are
 * checked before any request or database work starts.
 */
#include "host/cloud_commands.h"

#include <memory>
#include <mutex>

#include "host/cloud_client.h"
#include "host/conflict_resolution.h"
#include "host/identity.h"
#include "host/sync_engine.h"
#include "store/connection_pool.h"
#include "store/time_stamp.h"

namespace zellivant::host {
namespace {

using Json = nlohmann::json;

constexpr unsigned kStatusTimeoutSeconds = 15;
constexpr unsigned kSyncTimeoutSeconds = 120;
// Kept short because sign-out waits for this request before it forgets the token locally.
constexpr unsigned kSignOutTimeoutSeconds = 5;

// The strict form lets callers put the token into a URL query without escaping it. Upper-case "A"
// to "F" is refused.
bool is_sign_in_token(const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

Outcome bad_token(const char* command) {
  return Outcome::failure(std::string("invalid arguments for ") + command +
                          ": token must be 32 lower-case hexadecimal digits");
}

// The setup's first run and the scheduler's runs come from different callers; runs of one process never
// overlap, the later one waits.
std::mutex& run_mutex() {
  static std::mutex mutex;
  return mutex;
}

// A connection to the application's database, loading it when the page has not yet.
Result<store::ConnectionPool::Lease> lease_database(const CloudServices& services) {
  // Loading answers an outcome, not the pool, so the pool is looked up a second time afterwards.
  // Failures to load and to acquire a connection both come back as the result's error.
  std::shared_ptr<store::ConnectionPool> pool = services.sql->find_pool(identity::kDatabaseUrl);
  if (!pool) {
    const Outcome loaded = services.sql->load({{"db", identity::kDatabaseUrl}});
    if (!loaded.ok()) return Result<store::ConnectionPool::Lease>::failure(loaded.error());
    pool = services.sql->find_pool(identity::kDatabaseUrl);
  }
  if (!pool) return Result<store::ConnectionPool::Lease>::failure("the database is not loaded");
  return pool->acquire();
}

Outcome resolve(const CloudServices& services, const Json& args) {
  // A missing argument becomes null and fails the type check below instead of throwing; an id sent
  // as the text "7" is refused as well.
  const Json id = args.value("id", Json());
  const Json action = args.value("action", Json());
  if (!id.is_number_integer() || !action.is_string()) {
    return Outcome::failure(
        "invalid arguments for cloud_resolve_conflict: id must be an integer and action a text");
  }
  // Not while a run writes the same rows.
  std::lock_guard serial(run_mutex());
  // Leased after the lock is taken, so a call waiting for a long run does not tie up a connection
  // meanwhile.
  Result<store::ConnectionPool::Lease> connection = lease_database(services);
  if (!connection.ok()) return Outcome::failure(connection.error());
  const Status done = resolve_conflict(connection.value()->handle(), id.get<int64_t>(),
                                       action.get<std::string>(), store::iso_now());
  if (!done.ok()) return Outcome::failure(done.error());
  return Outcome::success(nullptr);
}

// The service yields one access token per sign-in, once. A setup whose first synchronisation failed signs
// in again with the same sign-in token: it gets the result it already had, with the token already kept.
struct CompletedSignIn {
  // Guards token and result together, so that a reader never pairs one sign-in's token with
  // another's result.
  std::mutex mutex;
  std::string token;
  Json result;
};

CompletedSignIn& completed_sign_in() {
  static CompletedSignIn completed;
  return completed;
}

// Answers from the remembered sign-in if the token matches, otherwise asks the service once. "Not
// signed in yet" is a successful outcome holding {success: false}, so the page can go on polling;
// failures are kept for an unreachable service, a missing access token or one that cannot be
// stored.
Outcome sign_in_status(const CloudServices& services, const Json& args) {
  const Json token = args.value("token", Json());
  if (!is_sign_in_token(token)) return bad_token("cloud_sign_in_status");
  {
    CompletedSignIn& completed = completed_sign_in();
    std::lock_guard lock(completed.mutex);
    // The secret must still be there as well: without it the remembered result would report a
    // sign-in that later requests could not use. The initial empty token matches nothing, since
    // the argument has 32 digits. The lock ends with this block, so it is not held during the
    // request.
    if (completed.token == token.get<std::string>() && services.secrets->load()) {
      return Outcome::success(completed.result);
    }
  }
  const std::string endpoint = services.base_url + "/desktop-auth/status";
  HttpRequest request;
  request.url = endpoint + "?token=" + token.get<std::string>();
  request.timeout_seconds = kStatusTimeoutSeconds;
  const HttpResult answer = http_exchange(request);
  // The sign-in token stays out of the text: it ends up in the console.
  if (!answer.reached) return Outcome::failure("Failed to fetch from " + endpoint + ": " + answer.error);
  const Json refused = {{"success", false}};
  if (answer.status < 200 || answer.status > 299) return Outcome::success(refused);
  // Without exceptions, a body that is not JSON parses to a discarded value, which is no object
  // and so reads as not signed in. Success must be the boolean true; the text "true" does not
  // count.
  Json result = Json::parse(answer.body, nullptr, /*allow_exceptions=*/false);
  if (!result.is_object() || result.value("success", Json()) != Json(true)) {
    return Outcome::success(refused);
  }
  const Json access_token = result.value("accessToken", Json());
  if (!access_token.is_string() || access_token.get<std::string>().empty()) {
    return Outcome::failure("The cloud service completed the sign-in without an access token.");
  }
  // Saved before anything is remembered or answered: a failed save must not be reported to the
  // page as a completed sign-in.
  const Status kept = services.secrets->save(access_token.get<std::string>());
  if (!kept.ok()) return Outcome::failure("Cannot keep the cloud access token: " + kept.error());
  // Removed before the result is remembered and returned, as both copies can reach the page.
  result.erase("accessToken");
  CompletedSignIn& completed = completed_sign_in();
  std::lock_guard lock(completed.mutex);
  completed.token = token.get<std::string>();
  completed.result = result;
  return Outcome::success(result);
}

// Revokes the token at the service when it answers, and forgets it here in any case: signing out works
// offline too.
Outcome sign_out(const CloudServices& services) {
  if (const std::optional<std::string> token = services.secrets->load()) {
    HttpRequest request;
    request.method = "POST";
    request.url = services.base_url + "/desktop-auth/sign-out";
    request.json_body = "{}";
    request.bearer_token = *token;
    request.timeout_seconds = kSignOutTimeoutSeconds;
    // The answer is ignored on purpose: an unreachable service or an error status must not stop
    // the local sign-out.
    http_exchange(request);
  }
  {
    // Cleared so that the same sign-in token is put to the service again rather than answered with
    // the old result.
    CompletedSignIn& completed = completed_sign_in();
    std::lock_guard lock(completed.mutex);
    completed.token.clear();
    completed.result = Json();
  }
  services.secrets->forget();
  return Outcome::success(nullptr);
}

// Checks the arguments and the sign-in, then holds the run mutex for the whole run. Failures
// raised here carry a code, such as "not_signed_in", beside their text.
Outcome synchronise(const CloudServices& services, const Json& args) {
  const Json workspace = args.value("workspaceId", Json());
  if (!workspace.is_string() || workspace.get<std::string>().empty()) {
    return Outcome::failure(coded_failure(
        "invalid_arguments", "invalid arguments for cloud_sync: workspaceId must be a non-empty text"));
  }
  // Not checked, only echoed in each event so that the page can match it to its run; if missing,
  // it is null.
  const Json run_id = args.value("runId", Json());
  const std::optional<std::string> token = services.secrets->load();
  // Tested before the lock, so a caller who is not signed in gets the answer without waiting for
  // another run.
  if (!token) return Outcome::failure(coded_failure("not_signed_in", ""));

  std::lock_guard serial(run_mutex());
  Result<store::ConnectionPool::Lease> connection = lease_database(services);
  if (!connection.ok()) return Outcome::failure(coded_failure("database", connection.error()));

  SyncRun run;
  run.workspace_id = workspace.get<std::string>();
  run.endpoint = services.base_url + "/api/sync";
  // The callbacks capture locals of this function by reference, so they must not be kept beyond
  // the run_sync call below.
  run.post = [&](const std::string& body) {
    HttpRequest request;
    request.method = "POST";
    request.url = run.endpoint;
    request.json_body = body;
    request.bearer_token = *token;
    request.timeout_seconds = kSyncTimeoutSeconds;
    return http_exchange(request);
  };
  run.progress = [&](const SyncStep& step) {
    services.emit(kSyncProgressEvent, {{"runId", run_id}, {"step", step.code}, {"percent", step.percent}});
  };
  // Notes share the progress event's name; the page tells them apart by the key "note" in place of
  // "step" and "percent".
  run.note = [&](const SyncNote& note) {
    services.emit(kSyncProgressEvent, {{"runId", run_id}, {"note", note.to_json()}});
  };
  run.now = store::iso_now;
  return run_sync(connection.value()->handle(), run);
}

}  // namespace

// Each handler that needs the services captures its own copy, but the copy holds plain pointers:
// the secret store and the SQL bridge must outlive the table. The two commands that only build
// text run on the main thread; the others can block on the network, the database or the run mutex
// and go to workers.
void register_cloud_commands(CommandTable& table, const CloudServices& services) {
  table.add("cloud_sign_in_url", Execution::kMainThread, [services](const Json& args) {
    const Json token = args.value("token", Json());
    if (!is_sign_in_token(token)) return bad_token("cloud_sign_in_url");
    return Outcome::success(Json(services.base_url + "/desktop-auth/init?token=" + token.get<std::string>()));
  });
  table.add("cloud_base_url", Execution::kMainThread,
            [services](const Json&) { return Outcome::success(Json(services.base_url)); });
  table.add("cloud_sign_in_status", Execution::kWorker,
            [services](const Json& args) { return sign_in_status(services, args); });
  table.add("cloud_sync", Execution::kWorker,
            [services](const Json& args) { return synchronise(services, args); });
  table.add("cloud_resolve_conflict", Execution::kWorker,
            [services](const Json& args) { return resolve(services, args); });
  table.add("cloud_sign_out", Execution::kWorker, [services](const Json&) { return sign_out(services); });
}

}  // namespace zellivant::host
