#include "host/cloud_client.h"

#include <cstdlib>

#include <libsoup/soup.h>

#include "host/identity.h"

#ifndef ZELLIVANT_CLOUD_URL
#error "ZELLIVANT_CLOUD_URL must be defined by the build"
#endif

namespace zellivant::host {

std::string cloud_base_url() {
  const char* from_environment = std::getenv("ZELLIVANT_CLOUD_URL");
  std::string url =
      from_environment != nullptr && *from_environment != '\0' ? from_environment : ZELLIVANT_CLOUD_URL;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

HttpResult http_exchange(const HttpRequest& request) {
  HttpResult result;
  g_autoptr(SoupMessage) message = soup_message_new(request.method.c_str(), request.url.c_str());
  if (message == nullptr) {
    result.error = "invalid URL: " + request.url;
    return result;
  }
  // A session per exchange: sessions are not shared between threads, and exchanges are few.
  g_autoptr(SoupSession) session = soup_session_new_with_options(
      "timeout", request.timeout_seconds, "user-agent",
      (std::string(identity::kProductName) + "-desktop/" + identity::kVersion).c_str(), nullptr);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  if (!request.bearer_token.empty()) {
    soup_message_headers_replace(headers, "Authorization", ("Bearer " + request.bearer_token).c_str());
  }
  soup_message_headers_replace(headers, "Accept", "application/json");
  if (request.method == "POST") {
    g_autoptr(GBytes) body = g_bytes_new(request.json_body.data(), request.json_body.size());
    soup_message_set_request_body_from_bytes(message, "application/json", body);
  }
  g_autoptr(GError) error = nullptr;
  g_autoptr(GBytes) response = soup_session_send_and_read(session, message, nullptr, &error);
  if (response == nullptr) {
    result.error = error != nullptr ? error->message : "no response";
  } else {
    result.reached = true;
    result.status = soup_message_get_status(message);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(response, &size));
    result.body.assign(data == nullptr ? "" : data, size);
  }
  return result;
}

}  // namespace zellivant::host
