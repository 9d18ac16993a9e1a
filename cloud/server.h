// The stand-in cloud service's HTTP face on libsoup: the browser sign-in pages, the sign-in outcome
// the desktop polls, and /api/sync behind bearer tokens.
#pragma once

#include <string>

#include <libsoup/soup.h>

#include "cloud/cloud_store.h"

namespace zellivant::cloud {

struct ServerOptions {
  // Approve every sign-in for the first account on its first status request: no browser needed.
  bool approve_all = false;
  // Holds every /api/sync answer this long, to watch a first synchronisation's progress (demonstrations).
  unsigned answer_delay_ms = 0;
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
  void route(SoupServerMessage* message, const std::string& path, GHashTable* query);

  CloudStore& store_;
  ServerOptions options_;
  SoupServer* server_;
};

// True for a sign-in token as the desktop makes them: 32 lower-case hexadecimal digits.
bool is_sign_in_token(const std::string& token);

}  // namespace zellivant::cloud
