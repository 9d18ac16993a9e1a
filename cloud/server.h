// The cloud service's HTTP face on libsoup: the browser sign-in pages, the sign-in outcome the desktop
// polls, sign-out, and /api/sync behind bearer tokens. Every request is checked before its body is read
// (Host, method, size, bearer token), every body before it is parsed (size, nesting, field length), and
// each refusal is a 4xx with a short JSON error.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <libsoup/soup.h>

#include "cloud/cloud_store.h"

namespace zellivant::cloud {

struct ServerOptions {
  // Approve every sign-in for the first account on its first status request: no browser needed. Only
  // with a loopback address: otherwise anyone on the network would get the owner's access.
  bool approve_all = false;
  // Holds every /api/sync answer this long, to watch a first synchronisation's progress (demonstrations).
  unsigned answer_delay_ms = 0;
  // Names besides the listening address that requests may carry as their Host (the server's DNS name).
  std::vector<std::string> host_names;
  // PEM files: with both, the service speaks HTTPS only.
  std::string tls_certificate_file;
  std::string tls_key_file;
  // A connection that sends nothing for this long is closed.
  unsigned idle_timeout_seconds = 30;
  // Receives one line per request (method, path, status, duration, account); never a token.
  std::function<void(const std::string&)> access_log;
};

class CloudServer {
 public:
  // `store` must outlive the server.
  CloudServer(CloudStore& store, ServerOptions options);
  ~CloudServer();
  CloudServer(const CloudServer&) = delete;
  CloudServer& operator=(const CloudServer&) = delete;

  // Listens on `address` (an IP literal) and `port` (0 picks a free one). Returns the base URL.
  Result<std::string> listen(const std::string& address, unsigned port);

 private:
  static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
                     gpointer self);
  static void screen(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
                     gpointer self);
  void route(SoupServerMessage* message, const std::string& path, GHashTable* query);
  // The checks made on the headers alone; false when `message` has been refused.
  bool admit(SoupServerMessage* message, const std::string& path);
  bool known_host(const std::string& host_header) const;
  // Answers `message` with a JSON error without reading its body.
  void refuse(SoupServerMessage* message, unsigned status, const std::string& text);
  void log_request(SoupServerMessage* message, unsigned status);
  void sign_in_page(SoupServerMessage* message, GHashTable* query);
  void approve(SoupServerMessage* message);
  std::string new_page_token(const std::string& sign_in_token);
  bool take_page_token(const std::string& page_token, const std::string& sign_in_token);

  CloudStore& store_;
  ServerOptions options_;
  SoupServer* server_;
  std::vector<std::string> allowed_hosts_;
  bool any_address_host_ = false;
  // Per-page tokens of the approval forms shown: page token -> (sign-in token, expiry in ms).
  std::map<std::string, std::pair<std::string, int64_t>> page_tokens_;
  // Times of the recent wrong passwords, by the address they came from.
  std::map<std::string, std::vector<int64_t>> failed_approvals_;
};

// True for a sign-in token as the desktop makes them: 32 lower-case hexadecimal digits.
bool is_sign_in_token(const std::string& token);

}  // namespace zellivant::cloud
