// Plain HTTP exchanges with the cloud service, blocking, for worker threads (libsoup).
#pragma once

#include <string>

#include "host/sync_engine.h"

namespace zellivant::host {

// The cloud service's base URL: the build's setting, or the environment variable ZELLIVANT_CLOUD_URL when
// set and not empty; without a trailing slash.
std::string cloud_base_url();

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::string json_body;     // sent as application/json when the method is POST
  std::string bearer_token;  // sent as "Authorization: Bearer …" when not empty
  unsigned timeout_seconds = 30;
};

// Performs `request` on the calling thread. Never throws; an unreachable service gives reached = false.
HttpResult http_exchange(const HttpRequest& request);

}  // namespace zellivant::host
