// Plain HTTP exchanges with the cloud service, blocking, for worker threads (libsoup).
#pragma once

#include <optional>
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

// The reason `url` may not carry requests, or nullopt: https://, or http:// to this computer only.
std::optional<std::string> refused_address(const std::string& url);

// Performs `request` on the calling thread, following no redirect (a 3xx comes back as it is). Never
// throws; an unreachable service, or an address refused_address refuses, gives reached = false.
HttpResult http_exchange(const HttpRequest& request);

}  // namespace zellivant::host
