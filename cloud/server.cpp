/*
 * Serves the synchronisation and sign-in endpoints over libsoup on top of a `CloudStore`. Each
 * request is first screened on its headers by `admit`, which can refuse it before the body is
 * read, and then goes through `route` to its endpoint. In the browser, `sign_in_page` issues a
 * form with a single-use page token, and `approve` spends that token, checks the password and
 * records the approval that the status endpoint reports. The account found on the way hangs on the
 * message, where synchronisation and the access log pick it up. `listen` must succeed first, as it
 * fills the accepted host names. The page tokens and failure counts live in memory without a lock,
 * so requests must be handled on one thread.
 */
#include "cloud/server.h"

#include <chrono>
#include <exception>
#include <fstream>

#include <sys/random.h>

#include "store/json_limits.h"

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;

// What one request may carry. A desktop's first synchronisation of a large workspace is well under the
// sync limit; no single text of a business row comes near the field limit.
constexpr goffset kSyncBodyBytes = 64 << 20;
constexpr size_t kFieldBytes = 1 << 20;
// Bounds how deeply arrays and objects may nest, checked before a tree is built from the text.
constexpr size_t kNestingDepth = 64;
// The approval form and sign-out carry a few short fields.
constexpr goffset kFormBodyBytes = 16 << 10;
// Approval forms shown and not yet used; the oldest go first beyond this.
constexpr size_t kMostPageTokens = 10'000;
// Taken from the store's constant so that the form and the sign-in link keep the same length of
// life when one is changed.
constexpr int64_t kPageTokenLifetimeMs = CloudStore::kSignInLifetimeMs;
// Wrong passwords one address may give before it must wait.
constexpr size_t kMostFailedApprovals = 10;
constexpr int64_t kFailedApprovalWindowMs = 10 * 60 * 1000;

// Names under which values hang on a message and are freed with it. The start time is set in
// `admit`; the account id is set in `admit`, in the status endpoint or in `approve`, wherever the
// request's account becomes known.
constexpr const char* kStartKey = "zellivant-start";
constexpr const char* kAccountKey = "zellivant-account";

// Works in one pass, so the `&` of an entity just written is not escaped again: `a<b&` becomes
// `a&lt;b&amp;`. Quotes are included because the text also goes into attribute values. Bytes of
// multi-byte UTF-8 characters match no case and pass through unchanged.
std::string escape_html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The body is copied because callers pass temporaries that are gone before libsoup sends the
// answer. Every answer is marked as not to be cached, since pages and replies can carry tokens.
void respond(SoupServerMessage* message, unsigned status, const char* type, const std::string& body) {
  soup_server_message_set_status(message, status, nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, body.data(), body.size());
}

void respond_json(SoupServerMessage* message, unsigned status, const std::string& body) {
  respond(message, status, "application/json", body);
}

void respond_error(SoupServerMessage* message, unsigned status, const std::string& text) {
  respond_json(message, status, Json{{"error", text}}.dump());
}

// Timers run on the context the server was made on (the thread's own in tests and benchmarks).
GSource* add_timeout(unsigned ms, GSourceFunc function, gpointer data, GDestroyNotify destroy) {
  // The caller gets a reference of its own besides the one the context holds. It either drops it
  // at once and lets the timer run, or keeps it to cancel the timer later, as `watch_idle` does.
  GSource* source = g_timeout_source_new(ms);
  g_source_set_callback(source, function, data, destroy);
  GMainContext* context = g_main_context_ref_thread_default();
  g_source_attach(source, context);
  g_main_context_unref(context);
  return source;
}

// A refusal made on the headers alone. libsoup would still read the whole body before answering, so the
// connection is taken over: the answer is written, the sending side shut, and the connection closed a
// little later (closing at once with unread data would reset it and could lose the answer).
struct EarlyAnswer {
  // Owned from the moment the connection is taken over until the linger timer closes and releases
  // it.
  GIOStream* stream;
  GSocket* socket;
  // Must live until the asynchronous write has finished, because the write reads from this buffer
  // without copying it.
  std::string bytes;
};

constexpr unsigned kLingerAfterRefusalMs = 2000;

// Passes one `EarlyAnswer` along three steps: the write, its completion callback, and the timer
// that frees it. After this call the message no longer has a connection, so nothing may be
// answered through it.
void refuse_before_body(SoupServerMessage* message, unsigned status, const std::string& text) {
  const std::string body = Json{{"error", text}}.dump();
  auto* answer = new EarlyAnswer{nullptr, nullptr, {}};
  answer->bytes = "HTTP/1.1 " + std::to_string(status) + " " + soup_status_get_phrase(status) +
                  "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
  GSocket* socket = soup_server_message_get_socket(message);
  // The getter only lends the pointer, so a reference is taken before the connection leaves the
  // message.
  answer->socket = socket == nullptr ? nullptr : G_SOCKET(g_object_ref(socket));
  answer->stream = soup_server_message_steal_connection(message);
  g_output_stream_write_all_async(
      g_io_stream_get_output_stream(answer->stream), answer->bytes.data(), answer->bytes.size(),
      G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* out, GAsyncResult* result, gpointer held) {
        auto* answer = static_cast<EarlyAnswer*>(held);
        // The outcome is ignored on purpose: after a failed write the connection still has to be
        // shut, closed and freed by the same path.
        g_output_stream_write_all_finish(G_OUTPUT_STREAM(out), result, nullptr, nullptr);
        if (answer->socket != nullptr) g_socket_shutdown(answer->socket, FALSE, TRUE, nullptr);
        g_source_unref(add_timeout(
            kLingerAfterRefusalMs,
            +[](gpointer held) -> gboolean {
              auto* answer = static_cast<EarlyAnswer*>(held);
              g_io_stream_close(answer->stream, nullptr, nullptr);
              g_object_unref(answer->stream);
              if (answer->socket != nullptr) g_object_unref(answer->socket);
              delete answer;
              return G_SOURCE_REMOVE;
            },
            answer, nullptr));
      },
      answer);
}

// A missing table, a missing name and an empty value all come out as an empty string, so callers
// test only the text. It reads query strings and decoded forms alike.
std::string query_value(GHashTable* table, const char* name) {
  if (table == nullptr) return {};
  const auto* value = static_cast<const char*>(g_hash_table_lookup(table, name));
  return value == nullptr ? std::string() : std::string(value);
}

std::string request_body(SoupServerMessage* message) {
  GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(message));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // GLib may give a null pointer for an empty body, which `std::string` must not be built from.
  std::string body(data == nullptr ? "" : data, size);
  g_bytes_unref(bytes);
  return body;
}

std::string bearer_token(SoupServerMessage* message) {
  const char* header =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Authorization");
  const std::string authorization = header == nullptr ? "" : header;
  // The prefix is matched exactly, with its capital and its single space. A missing header or
  // another scheme gives an empty token, which `admit` treats as no token at all.
  return authorization.rfind("Bearer ", 0) == 0 ? authorization.substr(7) : std::string();
}

// Gives two digits per byte, high half first: byte 0xA7 becomes "a7", and 16 bytes make 32
// characters.
std::string random_hex(size_t bytes) {
  std::string raw(bytes, '\0');
  if (getrandom(raw.data(), raw.size(), 0) != static_cast<ssize_t>(raw.size())) {
    throw std::runtime_error("no random source");
  }
  std::string hex;
  for (unsigned char byte : raw) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string lower(std::string text) {
  for (char& c : text) c = g_ascii_tolower(c);
  return text;
}

// The name part of a Host header: "name", "name:port", "[v6]" or "[v6]:port".
std::string host_name(const std::string& header) {
  if (!header.empty() && header.front() == '[') {
    // For "[::1]:8787" the bracket closes at index 4, and the three characters from index 1 give
    // "::1". Without a closing bracket the name is empty, which `known_host` refuses.
    const size_t end = header.find(']');
    return end == std::string::npos ? std::string() : lower(header.substr(1, end - 1));
  }
  const size_t colon = header.find(':');
  // Two colons without brackets can only be a bare IPv6 address, so it is kept whole instead of
  // being cut at the first colon.
  if (colon != std::string::npos && header.find(':', colon + 1) != std::string::npos) return lower(header);
  return lower(header.substr(0, colon));
}

bool is_ip_literal(const std::string& text) {
  GInetAddress* address = g_inet_address_new_from_string(text.c_str());
  if (address == nullptr) return false;
  g_object_unref(address);
  return true;
}

// Escapes the title but inserts `content` as markup, so callers must escape foreign text in it
// themselves, as `approval_form` does.
std::string page(const std::string& title, const std::string& content) {
  return "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>" + escape_html(title) +
         "</title><meta name=\"viewport\" content=\"width=device-width\"><style>"
         "body{font-family:system-ui,sans-serif;background:#0f172a;color:#e2e8f0;display:flex;justify-"
         "content:center;"
         "padding:48px 16px;margin:0}main{background:#1e293b;border-radius:16px;padding:32px;max-width:440px;"
         "width:100%;box-shadow:0 20px 50px #0006}h1{font-size:22px;margin:0 0 "
         "8px}p{color:#94a3b8;line-height:1.5}"
         "button{width:100%;padding:12px 14px;margin:6px 0;border-radius:10px;border:1px solid #334155;"
         "background:#0f172a;color:#e2e8f0;font-size:15px;text-align:left;cursor:pointer}"
         "button:hover{border-color:#38bdf8}button.primary{background:#0284c7;border-color:#0284c7;text-"
         "align:center}"
         "input{width:100%;box-sizing:border-box;padding:10px;margin:4px 0 8px;border-radius:8px;"
         "border:1px solid #334155;background:#0f172a;color:#e2e8f0}small{color:#64748b}hr{border:0;"
         "border-top:1px solid #334155;margin:20px 0}.error{color:#fca5a5}label{display:block;margin-top:8px}"
         "</style></head><body><main>" +
         content + "</main></body></html>";
}

void respond_page(SoupServerMessage* message, unsigned status, const std::string& title,
                  const std::string& content) {
  respond(message, status, "text/html; charset=utf-8", page(title, content));
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  // The forms post only to this service, and no other site may frame them.
  soup_message_headers_replace(headers, "Content-Security-Policy",
                               "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                               "frame-ancestors 'none'");
  // The address of the sign-in page holds the sign-in token in its query; this keeps the browser
  // from passing it on in a Referer header.
  soup_message_headers_replace(headers, "Referrer-Policy", "no-referrer");
}

void respond_sign_in_state(SoupServerMessage* message, CloudStore::SignIn state) {
  switch (state) {
    case CloudStore::SignIn::kExpired:
      return respond_page(message, 410, "Lien expiré",
                          "<h1>Lien de connexion expiré</h1><p>Ce lien n'est valable que 10 minutes. "
                          "Recommencez la connexion depuis Zellivant Desktop.</p>");
    case CloudStore::SignIn::kUsed:
      return respond_page(message, 410, "Connexion terminée",
                          "<h1>Connexion déjà terminée</h1><p>Ce lien a déjà servi. Vous pouvez revenir à "
                          "Zellivant Desktop.</p>");
    case CloudStore::SignIn::kOtherAccount:
      return respond_page(message, 409, "Déjà autorisé",
                          "<h1>Connexion déjà autorisée</h1><p>Ce lien a été autorisé pour un autre "
                          "compte.</p>");
    case CloudStore::SignIn::kApproved:
      return respond_page(message, 200, "Connecté",
                          "<h1>Connexion autorisée</h1><p>Vous pouvez revenir à Zellivant Desktop : "
                          "la synchronisation démarre automatiquement.</p>");
    // Sets no answer, so a caller must deal with a pending sign-in itself, as `sign_in_page` does
    // by showing the form.
    case CloudStore::SignIn::kPending:
      break;
  }
}

void respond_bad_link(SoupServerMessage* message) {
  respond_page(message, 400, "Lien invalide", "<h1>Lien de connexion invalide</h1>");
}

// A kept-alive connection waiting for its next request: the socket's own time-out does not cover that
// wait, so a timer shuts the socket down unless the next request's headers arrive first.
constexpr const char* kIdleTimerKey = "zellivant-idle-timer";

// Replacing the entry with null runs its destroy function, which cancels the timer and drops its
// reference. Without a timer this does nothing.
void stop_watching_idle(GSocket* socket) { g_object_set_data(G_OBJECT(socket), kIdleTimerKey, nullptr); }

// The timer belongs to the socket: it goes when the socket goes.
void watch_idle(GSocket* socket, unsigned seconds) {
  GSource* timer = add_timeout(
      seconds * 1000,
      +[](gpointer held) -> gboolean {
        auto* socket = static_cast<GSocket*>(held);
        if (!g_socket_is_closed(socket)) g_socket_shutdown(socket, TRUE, TRUE, nullptr);
        // Removes the socket's entry from inside the timer's own callback. GLib keeps a source
        // alive while it is being dispatched, so releasing it here is allowed.
        stop_watching_idle(socket);
        return G_SOURCE_REMOVE;
      },
      socket, nullptr);
  // Storing a new timer under the same key cancels the previous one, so a socket has at most one.
  // The timer takes no reference to the socket, which works because it is destroyed together with
  // it.
  g_object_set_data_full(
      G_OBJECT(socket), kIdleTimerKey, timer, +[](gpointer source) {
        g_source_destroy(static_cast<GSource*>(source));
        g_source_unref(static_cast<GSource*>(source));
      });
}

}  // namespace

// The sign-in endpoints apply this before a token reaches the store. Upper-case digits are
// refused, so one token has a single spelling.
bool is_sign_in_token(const std::string& token) {
  if (token.size() != 32) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

CloudServer::CloudServer(CloudStore& store, ServerOptions options)
    : store_(store),
      options_(std::move(options)),
      server_(soup_server_new("server-header", "zellivant-cloud", nullptr)) {
  // The early handler runs once the headers are in, the normal one once the body has been read; a
  // null path covers every path. Both receive the bare `this`, so the object must stay at its
  // address while the server works.
  soup_server_add_early_handler(server_, nullptr, &CloudServer::screen, this, nullptr);
  soup_server_add_handler(server_, nullptr, &CloudServer::handle, this, nullptr);
  g_signal_connect(
      server_, "request-started", G_CALLBACK(+[](SoupServer*, SoupServerMessage* message, gpointer self) {
        // A silent peer, while a request's headers or body are awaited.
        if (GSocket* socket = soup_server_message_get_socket(message)) {
          g_socket_set_timeout(socket, static_cast<CloudServer*>(self)->options_.idle_timeout_seconds);
        }
      }),
      this);
  // Logs the request and then starts the idle timer; `admit` stops it when the next request's
  // headers arrive on the same connection.
  g_signal_connect(server_, "request-finished",
                   G_CALLBACK(+[](SoupServer*, SoupServerMessage* message, gpointer self) {
                     auto* server = static_cast<CloudServer*>(self);
                     server->log_request(message, soup_server_message_get_status(message));
                     if (GSocket* socket = soup_server_message_get_socket(message)) {
                       watch_idle(socket, server->options_.idle_timeout_seconds);
                     }
                   }),
                   this);
}

void CloudServer::refuse(SoupServerMessage* message, unsigned status, const std::string& text) {
  // Logged here with the status given, because the answer is written past the message, whose own
  // status is never set.
  log_request(message, status);
  refuse_before_body(message, status, text);
}

void CloudServer::log_request(SoupServerMessage* message, unsigned status) {
  if (!options_.access_log) return;
  // Both values may be absent, for example when a request failed before `admit` ran; the line then
  // shows 0.0 ms and "-".
  const auto* started = static_cast<int64_t*>(g_object_get_data(G_OBJECT(message), kStartKey));
  const auto* account = static_cast<const char*>(g_object_get_data(G_OBJECT(message), kAccountKey));
  const double ms =
      started == nullptr ? 0.0 : static_cast<double>(g_get_monotonic_time() - *started) / 1000.0;
  // The path only: the sign-in token travels in the query.
  GUri* uri = soup_server_message_get_uri(message);
  // The path is cut to 200 bytes, and `snprintf` ends the line within the buffer whatever the
  // length of the rest. The clock counts microseconds, so 12345 is shown as 12.3ms.
  char line[512];
  std::snprintf(line, sizeof line, "%s %.200s %u %.1fms %s", soup_server_message_get_method(message),
                uri == nullptr ? "-" : g_uri_get_path(uri), status, ms, account == nullptr ? "-" : account);
  options_.access_log(line);
}

CloudServer::~CloudServer() {
  // Closes the listening sockets, though libsoup may carry on with requests under way while the
  // context runs. As the handlers point at this object, the main loop should have stopped first,
  // as it has in `main`.
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

Result<std::string> CloudServer::listen(const std::string& address, unsigned port) {
  g_autoptr(GInetAddress) inet = g_inet_address_new_from_string(address.c_str());
  if (inet == nullptr) return Result<std::string>::failure("not an IP address: " + address);
  if (options_.approve_all && !g_inet_address_get_is_loopback(inet)) {
    return Result<std::string>::failure(
        "approving every sign-in is only allowed on a loopback address (127.0.0.1 or ::1), not " + address);
  }
  // Either file alone counts as asking for HTTPS, so a half-given pair ends in an error and not in
  // plain HTTP.
  const bool tls = !options_.tls_certificate_file.empty() || !options_.tls_key_file.empty();
  if (tls) {
    if (options_.tls_certificate_file.empty() || options_.tls_key_file.empty()) {
      return Result<std::string>::failure("HTTPS needs both a certificate and its key");
    }
    g_autoptr(GError) failure = nullptr;
    g_autoptr(GTlsCertificate) certificate = g_tls_certificate_new_from_files(
        options_.tls_certificate_file.c_str(), options_.tls_key_file.c_str(), &failure);
    if (certificate == nullptr) return Result<std::string>::failure(failure->message);
    g_object_set(server_, "tls-certificate", certificate, nullptr);
  }

  // Assigned and not appended, so the list starts afresh on each call. Entries are lowered here
  // because `host_name` lowers the name they are compared with.
  allowed_hosts_ = {lower(address)};
  any_address_host_ = g_inet_address_get_is_any(inet);
  if (g_inet_address_get_is_loopback(inet)) allowed_hosts_.push_back("localhost");
  for (const std::string& name : options_.host_names) allowed_hosts_.push_back(lower(name));

  g_autoptr(GSocketAddress) socket_address = g_inet_socket_address_new(inet, port);
  g_autoptr(GError) failure = nullptr;
  const auto listen_options = tls ? SOUP_SERVER_LISTEN_HTTPS : static_cast<SoupServerListenOptions>(0);
  if (!soup_server_listen(server_, socket_address, listen_options, &failure)) {
    return Result<std::string>::failure(failure->message);
  }
  GSList* uris = soup_server_get_uris(server_);
  std::string url;
  if (uris != nullptr) {
    auto* uri = static_cast<GUri*>(uris->data);
    const std::string host = g_uri_get_host(uri);
    const bool v6 = host.find(':') != std::string::npos;
    url = std::string(tls ? "https://" : "http://") + (v6 ? "[" + host + "]" : host) + ":" +
          std::to_string(g_uri_get_port(uri));
  }
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return url;
}

// A page of another site can reach a service on this machine under a name of its own (DNS rebinding);
// the Host header says which name the browser thinks it is talking to.
bool CloudServer::known_host(const std::string& host_header) const {
  // The port is dropped and case ignored: "LocalHost:8787" is compared as "localhost".
  const std::string name = host_name(host_header);
  if (name.empty()) return false;
  for (const std::string& allowed : allowed_hosts_) {
    if (name == allowed) return true;
  }
  // Listening on every address: any of them, typed as an address, names no other site.
  return any_address_host_ && is_ip_literal(name);
}

// Called from C code, which an exception must not cross. A failure here comes before the body has
// been read, hence `refuse` and not an ordinary answer.
void CloudServer::screen(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         gpointer self) {
  try {
    static_cast<CloudServer*>(self)->admit(message, path);
  } catch (const std::exception& failure) {
    g_warning("request failed: %s", failure.what());
    static_cast<CloudServer*>(self)->refuse(message, 500, "internal error");
  }
}

// Runs the checks from cheap to costly: host, method, declared size, and last the token lookup in
// the store. False means that the refusal has been sent and the connection taken over.
bool CloudServer::admit(SoupServerMessage* message, const std::string& path) {
  // Timed from its headers: a kept-alive connection's wait for them is not the request's time.
  g_object_set_data_full(G_OBJECT(message), kStartKey, new int64_t(g_get_monotonic_time()),
                         [](gpointer p) { delete static_cast<int64_t*>(p); });
  if (GSocket* socket = soup_server_message_get_socket(message)) stop_watching_idle(socket);
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  const char* host = soup_message_headers_get_one(headers, "Host");
  if (host == nullptr || !known_host(host)) {
    refuse(message, 421, "this service does not answer to that Host name");
    return false;
  }
  const std::string method = soup_server_message_get_method(message);
  if (method != "POST") {
    // A declared length of 0 is let through, as it announces no body; chunked encoding is refused
    // because its length is unknown.
    if (soup_message_headers_get_encoding(headers) != SOUP_ENCODING_NONE &&
        soup_message_headers_get_content_length(headers) != 0) {
      refuse(message, 413, "this request takes no body");
      return false;
    }
    return true;
  }
  const goffset most = path == "/api/sync" ? kSyncBodyBytes : kFormBodyBytes;
  // The size limit relies on the length being announced, which a chunked body does not do.
  if (soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH) {
    refuse(message, 411, "a Content-Length is required");
    return false;
  }
  if (soup_message_headers_get_content_length(headers) > most) {
    // Shifting by 10 turns bytes into KB: the form limit of 16384 reads as 16, the synchronisation
    // limit as 65536.
    refuse(message, 413, "the request body is larger than " + std::to_string(most >> 10) + " KB");
    return false;
  }
  // Checked before the body so that a large upload without a valid token is not read into memory
  // first. `route` relies on this: it hands the account to `sync` without testing it for null.
  if (path == "/api/sync" || path == "/desktop-auth/sign-out") {
    const std::string token = bearer_token(message);
    const std::optional<std::string> account = token.empty() ? std::nullopt : store_.account_for_token(token);
    if (!account) {
      refuse(message, 401, "a valid bearer token is required");
      return false;
    }
    g_object_set_data_full(G_OBJECT(message), kAccountKey, g_strdup(account->c_str()), g_free);
  }
  return true;
}

// By now the body has been read, so a failure can be answered through the message itself, unlike
// in `screen`. Exceptions stop here for the same reason as there.
void CloudServer::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
                         gpointer self) {
  try {
    static_cast<CloudServer*>(self)->route(message, path, query);
  } catch (const std::exception& failure) {
    g_warning("request failed: %s", failure.what());
    respond_error(message, 500, "internal error");
  }
}

void CloudServer::route(SoupServerMessage* message, const std::string& path, GHashTable* query) {
  const std::string method = soup_server_message_get_method(message);
  const auto* account = static_cast<const char*>(g_object_get_data(G_OBJECT(message), kAccountKey));

  if (path == "/api/sync") {
    if (method != "POST") return respond_error(message, 405, "use POST");
    const std::string body = request_body(message);
    // Measured on the raw text, since parsing builds the whole tree in memory before its depth or
    // its strings could be judged.
    const Status limits = store::check_json_limits(
        body, {.max_bytes = kSyncBodyBytes, .max_depth = kNestingDepth, .max_string_bytes = kFieldBytes});
    if (!limits.ok()) return respond_error(message, 413, "the request body is " + limits.error());
    // With exceptions off, malformed text gives a discarded value, which the next line turns into
    // a 400.
    const Json request = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (request.is_discarded()) return respond_error(message, 400, "the request body is not JSON");
    const Answer answer = store_.sync(account, request);
    respond_json(message, answer.status, answer.body);
    if (options_.answer_delay_ms > 0) {
      // The answer is complete but held back until the timer resumes it, so the main loop keeps
      // serving others. The timer holds a reference to the message, released by its destroy
      // function, so the pointer stays valid if the client leaves meanwhile.
      soup_server_message_pause(message);
      g_source_unref(add_timeout(
          options_.answer_delay_ms,
          +[](gpointer held) -> gboolean {
            soup_server_message_unpause(static_cast<SoupServerMessage*>(held));
            return G_SOURCE_REMOVE;
          },
          g_object_ref(message), g_object_unref));
    }
    return;
  }

  if (path == "/desktop-auth/sign-out") {
    if (method != "POST") return respond_error(message, 405, "use POST");
    store_.revoke_token(bearer_token(message));
    return respond_json(message, 200, Json{{"success", true}}.dump());
  }

  if (path == "/desktop-auth/status") {
    if (method != "GET") return respond_error(message, 405, "use GET");
    const std::string token = query_value(query, "token");
    if (!is_sign_in_token(token))
      return respond_error(message, 400, "token must be 32 lower-case hex digits");
    const CloudStore::SignInStatus status = store_.sign_in_status(token, options_.approve_all);
    // This path carries no bearer token, so `admit` attached no account; it is noted here for the
    // access log.
    if (status.account_id) {
      g_object_set_data_full(G_OBJECT(message), kAccountKey, g_strdup(status.account_id->c_str()), g_free);
    }
    return respond_json(message, status.status, status.body.dump());
  }

  if (path == "/desktop-auth/init") {
    if (method != "GET") return respond_error(message, 405, "use GET");
    return sign_in_page(message, query);
  }

  if (path == "/desktop-auth/approve") {
    if (method != "POST") return respond_error(message, 405, "use POST");
    return approve(message);
  }

  if (path == "/") {
    return respond_page(message, 200, "Zellivant Cloud",
                        "<h1>Zellivant Cloud</h1><p>Service de synchronisation pour Zellivant Desktop.</p>");
  }
  respond_error(message, 404, "no such resource");
}

namespace {

// Both tokens travel as hidden fields and come back to `approve`. The e-mail is filled in again
// after a failed try, the password never is. Every inserted value is escaped, as `page` takes this
// text as finished markup.
std::string approval_form(const std::string& sign_in_token, const std::string& page_token,
                          const std::string& email, const std::string& problem) {
  return "<h1>Connexion à Zellivant Cloud</h1><p>Connectez votre client Zellivant Desktop avec votre "
         "compte.</p>" +
         (problem.empty() ? std::string()
                          : "<p class=\"error\" role=\"alert\">" + escape_html(problem) + "</p>") +
         "<form method=\"post\" action=\"/desktop-auth/approve\">"
         "<input type=\"hidden\" name=\"token\" value=\"" +
         escape_html(sign_in_token) + "\"><input type=\"hidden\" name=\"page\" value=\"" +
         escape_html(page_token) +
         "\"><label>E-mail<input name=\"email\" type=\"email\" autocomplete=\"username\" required value=\"" +
         escape_html(email) +
         "\"></label><label>Mot de passe<input name=\"password\" type=\"password\" "
         "autocomplete=\"current-password\" required></label>"
         "<button class=\"primary\">Autoriser ce poste</button></form>";
}

}  // namespace

void CloudServer::sign_in_page(SoupServerMessage* message, GHashTable* query) {
  const std::string token = query_value(query, "token");
  if (!is_sign_in_token(token)) return respond_bad_link(message);
  const CloudStore::SignIn state = store_.begin_sign_in(token);
  if (state != CloudStore::SignIn::kPending) return respond_sign_in_state(message, state);
  // Each showing of the form gets its own page token, so a link opened in two tabs gives two forms
  // that can each be sent once.
  respond_page(message, 200, "Connexion", approval_form(token, new_page_token(token), "", ""));
}

// The order matters: the page token is spent first, then the address's failures are counted, and
// only then is the password checked, which is the slow part.
void CloudServer::approve(SoupServerMessage* message) {
  // The strings belong to the table; `query_value` copies them out before it is released.
  GHashTable* form = soup_form_decode(request_body(message).c_str());
  const std::string token = query_value(form, "token");
  const std::string page_token = query_value(form, "page");
  const std::string email = query_value(form, "email");
  const std::string password = query_value(form, "password");
  g_hash_table_unref(form);
  if (!is_sign_in_token(token)) return respond_bad_link(message);
  if (!take_page_token(page_token, token)) {
    return respond_page(message, 403, "Page expirée",
                        "<h1>Page expirée</h1><p>Rouvrez le lien de connexion depuis Zellivant Desktop.</p>");
  }
  // Each try costs a deliberately slow hash: a peer guessing passwords is stopped for a while.
  const char* remote = soup_server_message_get_remote_host(message);
  const std::string peer = remote == nullptr ? "" : remote;
  const int64_t now = g_get_real_time() / 1000;
  // Creates an empty list for an address seen for the first time. The reference is used again
  // after the password check, so nothing in between may remove this entry.
  std::vector<int64_t>& failures = failed_approvals_[peer];
  std::erase_if(failures, [now](int64_t at) { return at < now - kFailedApprovalWindowMs; });
  // After ten failures within ten minutes the eleventh try is refused without a hash. Refused
  // tries are not added, so waiting helps: with failures at seconds 0 to 9, the first one drops
  // out just after second 600 and one more try is allowed. A successful sign-in does not clear the
  // list.
  if (failures.size() >= kMostFailedApprovals) {
    return respond_page(message, 429, "Trop de tentatives",
                        "<h1>Trop de tentatives</h1><p>Réessayez dans quelques minutes.</p>");
  }
  const std::optional<Account> account = store_.authenticate(email, password);
  if (!account) {
    failures.push_back(now);
    return respond_page(
        message, 403, "Connexion",
        approval_form(token, new_page_token(token), email, "E-mail ou mot de passe incorrect."));
  }
  g_object_set_data_full(G_OBJECT(message), kAccountKey, g_strdup(account->id.c_str()), g_free);
  respond_sign_in_state(message, store_.approve_sign_in(token, account->id));
}

std::string CloudServer::new_page_token(const std::string& sign_in_token) {
  const int64_t now = g_get_real_time() / 1000;
  std::erase_if(page_tokens_, [now](const auto& entry) { return entry.second.second < now; });
  // Runs only when the map is still full after the expired entries have gone. All tokens live
  // equally long, so the smallest expiry time belongs to the one issued first.
  while (page_tokens_.size() >= kMostPageTokens) {
    auto oldest = page_tokens_.begin();
    for (auto it = page_tokens_.begin(); it != page_tokens_.end(); ++it) {
      if (it->second.second < oldest->second.second) oldest = it;
    }
    page_tokens_.erase(oldest);
  }
  std::string page_token = random_hex(16);
  page_tokens_[page_token] = {sign_in_token, now + kPageTokenLifetimeMs};
  return page_token;
}

bool CloudServer::take_page_token(const std::string& page_token, const std::string& sign_in_token) {
  auto it = page_tokens_.find(page_token);
  if (it == page_tokens_.end()) return false;
  const bool valid = it->second.first == sign_in_token && it->second.second >= g_get_real_time() / 1000;
  // Erased whether or not it was valid, so a token sent with another sign-in link is used up as
  // well. The iterator is dead after this line, which is why `valid` is worked out before it.
  page_tokens_.erase(it);
  return valid;
}

}  // namespace zellivant::cloud
