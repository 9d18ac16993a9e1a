#include "cloud/server.h"

#include <exception>

namespace zellivant::cloud {
namespace {

using Json = nlohmann::json;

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

void respond(SoupServerMessage* message, unsigned status, const char* type, const std::string& body) {
  soup_server_message_set_status(message, status, nullptr);
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                               "no-store");
  soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, body.data(), body.size());
}

void respond_json(SoupServerMessage* message, unsigned status, const std::string& body) {
  respond(message, status, "application/json", body);
}

void respond_error(SoupServerMessage* message, unsigned status, const std::string& text) {
  respond_json(message, status, Json{{"error", text}}.dump());
}

std::string query_value(GHashTable* table, const char* name) {
  if (table == nullptr) return {};
  const auto* value = static_cast<const char*>(g_hash_table_lookup(table, name));
  return value == nullptr ? std::string() : std::string(value);
}

std::string request_body(SoupServerMessage* message) {
  GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(message));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string body(data == nullptr ? "" : data, size);
  g_bytes_unref(bytes);
  return body;
}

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
         "border-top:1px solid #334155;margin:20px 0}</style></head><body><main>" +
         content + "</main></body></html>";
}

}  // namespace

bool is_sign_in_token(const std::string& token) {
  if (token.size() != 32) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

CloudServer::CloudServer(CloudStore& store, ServerOptions options)
    : store_(store),
      options_(options),
      server_(soup_server_new("server-header", "zellivant-cloud", nullptr)) {
  soup_server_add_handler(server_, nullptr, &CloudServer::handle, this, nullptr);
}

CloudServer::~CloudServer() {
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

Result<std::string> CloudServer::listen(const std::string& address, unsigned port) {
  g_autoptr(GSocketAddress) socket_address = g_inet_socket_address_new_from_string(address.c_str(), port);
  if (socket_address == nullptr) return Result<std::string>::failure("not an IP address: " + address);
  g_autoptr(GError) failure = nullptr;
  if (!soup_server_listen(server_, socket_address, static_cast<SoupServerListenOptions>(0), &failure)) {
    return Result<std::string>::failure(failure->message);
  }
  GSList* uris = soup_server_get_uris(server_);
  std::string url;
  if (uris != nullptr) {
    auto* uri = static_cast<GUri*>(uris->data);
    const std::string host = g_uri_get_host(uri);
    const bool v6 = host.find(':') != std::string::npos;
    url = "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(g_uri_get_port(uri));
  }
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return url;
}

void CloudServer::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
                         gpointer self) {
  try {
    static_cast<CloudServer*>(self)->route(message, path, query);
  } catch (const std::exception& failure) {
    g_warning("request failed: %s", failure.what());
    respond_error(message, 500, failure.what());
  }
}

void CloudServer::route(SoupServerMessage* message, const std::string& path, GHashTable* query) {
  const std::string method = soup_server_message_get_method(message);

  if (path == "/api/sync") {
    if (method != "POST") return respond_error(message, 405, "use POST");
    const char* header =
        soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Authorization");
    const std::string authorization = header == nullptr ? "" : header;
    std::optional<std::string> account;
    if (authorization.rfind("Bearer ", 0) == 0) account = store_.account_for_token(authorization.substr(7));
    if (!account) return respond_error(message, 401, "a valid bearer token is required");
    const Answer answer = store_.sync_text(*account, request_body(message));
    respond_json(message, answer.status, answer.body);
    if (options_.answer_delay_ms > 0) {
      soup_server_message_pause(message);
      g_timeout_add_full(
          G_PRIORITY_DEFAULT, options_.answer_delay_ms,
          +[](gpointer held) -> gboolean {
            soup_server_message_unpause(static_cast<SoupServerMessage*>(held));
            return G_SOURCE_REMOVE;
          },
          g_object_ref(message), g_object_unref);
    }
    return;
  }

  if (path == "/desktop-auth/status") {
    if (method != "GET") return respond_error(message, 405, "use GET");
    const std::string token = query_value(query, "token");
    if (!is_sign_in_token(token))
      return respond_error(message, 400, "token must be 32 lower-case hex digits");
    return respond_json(message, 200, store_.sign_in_status(token, options_.approve_all).dump());
  }

  if (path == "/desktop-auth/init") {
    const std::string token = query_value(query, "token");
    if (!is_sign_in_token(token)) {
      return respond(message, 400, "text/html", page("Lien invalide", "<h1>Lien de connexion invalide</h1>"));
    }
    store_.begin_sign_in(token);
    std::string content =
        "<h1>Connexion à Zellivant Cloud</h1><p>Choisissez le compte avec lequel connecter votre client "
        "Zellivant Desktop.</p><form method=\"post\" action=\"/desktop-auth/approve\">"
        "<input type=\"hidden\" name=\"token\" value=\"" +
        token + "\">";
    for (const Account& account : store_.accounts()) {
      content += "<button name=\"account\" value=\"" + escape_html(account.id) + "\"><strong>" +
                 escape_html(account.name) + "</strong><br><small>" + escape_html(account.email) +
                 "</small></button>";
    }
    content +=
        "</form><hr><form method=\"post\" action=\"/desktop-auth/approve\"><input type=\"hidden\" "
        "name=\"token\" "
        "value=\"" +
        token +
        "\"><label>Autre compte de démonstration<input name=\"name\" placeholder=\"Nom complet\" "
        "required></label><input name=\"email\" type=\"email\" placeholder=\"E-mail\" required>"
        "<button class=\"primary\">Autoriser ce compte</button></form>";
    return respond(message, 200, "text/html; charset=utf-8", page("Connexion", content));
  }

  if (path == "/desktop-auth/approve") {
    if (method != "POST") return respond_error(message, 405, "use POST");
    GHashTable* form = soup_form_decode(request_body(message).c_str());
    const std::string token = query_value(form, "token");
    std::string account_id = query_value(form, "account");
    const std::string name = query_value(form, "name");
    const std::string email = query_value(form, "email");
    g_hash_table_unref(form);
    if (!is_sign_in_token(token)) {
      return respond(message, 400, "text/html", page("Lien invalide", "<h1>Lien de connexion invalide</h1>"));
    }
    if (account_id.empty() && !email.empty()) account_id = store_.create_account(name, email).id;
    if (account_id.empty() || !store_.approve_sign_in(token, account_id)) {
      return respond(message, 400, "text/html", page("Compte inconnu", "<h1>Compte inconnu</h1>"));
    }
    return respond(message, 200, "text/html; charset=utf-8",
                   page("Connecté",
                        "<h1>Connexion autorisée</h1><p>Vous pouvez revenir à Zellivant Desktop : "
                        "la synchronisation démarre automatiquement.</p>"));
  }

  if (path == "/") {
    return respond(message, 200, "text/html; charset=utf-8",
                   page("Zellivant Cloud",
                        "<h1>Zellivant Cloud (local)</h1><p>Service local de "
                        "synchronisation pour Zellivant Desktop.</p>"));
  }
  respond_error(message, 404, "no such resource: " + path);
}

}  // namespace zellivant::cloud
