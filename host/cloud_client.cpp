/*
 * Works out the service's base address and carries out single blocking HTTP requests. Each
 * exchange first puts its URL through the address check, then builds a message and a session of
 * its own, so concurrent calls share no connection state. Whatever fails before a response has
 * been read is reported as error text in the result; an HTTP error status still counts as reached.
 */
#include "host/cloud_client.h"

#include <cstdlib>
#include <optional>

#include <libsoup/soup.h>

#include "host/identity.h"

#ifndef ZELLIVANT_CLOUD_URL
#error "ZELLIVANT_CLOUD_URL must be defined by the build"
#endif

namespace zellivant::host {

std::string cloud_base_url() {
  const char* from_environment = std::getenv("ZELLIVANT_CLOUD_URL");
  // An empty variable counts as unset. Callers append paths that begin with a slash, so trailing
  // ones are cut: a value ending in "/api//" ends in "/api".
  std::string url =
      from_environment != nullptr && *from_environment != '\0' ? from_environment : ZELLIVANT_CLOUD_URL;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::optional<std::string> refused_address(const std::string& url) {
  g_autoptr(GUri) uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return "invalid URL: " + url;
  const std::string scheme = g_uri_get_scheme(uri) != nullptr ? g_uri_get_scheme(uri) : "";
  // Compared without regard to case, so "HTTPS" passes too; the host matters only for plain http.
  if (g_ascii_strcasecmp(scheme.c_str(), "https") == 0) return std::nullopt;
  const std::string host = g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
  // This computer only: nothing on the way can read the access token.
  const bool loopback = g_ascii_strcasecmp(host.c_str(), "localhost") == 0 || host == "::1" ||
                        host == "[::1]" || host.rfind("127.", 0) == 0;
  if (g_ascii_strcasecmp(scheme.c_str(), "http") == 0 && loopback) return std::nullopt;
  return "the cloud service must be reached over https:// (plain " + scheme +
         ":// is only allowed to this computer)";
}

HttpResult http_exchange(const HttpRequest& request) {
  HttpResult result;
  if (std::optional<std::string> refusal = refused_address(request.url)) {
    result.error = *refusal;
    return result;
  }
  // libsoup parses the URL on its own terms and may still refuse one that passed the check above;
  // the calls below need a message that is not null.
  g_autoptr(SoupMessage) message = soup_message_new(request.method.c_str(), request.url.c_str());
  if (message == nullptr) {
    result.error = "invalid URL: " + request.url;
    return result;
  }
  // A redirect would turn the POST into a GET without its body, and its answer would pass for delivery.
  soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
  // A session per exchange: sessions are not shared between threads, and exchanges are few.
  g_autoptr(SoupSession) session = soup_session_new_with_options(
      "timeout", request.timeout_seconds, "user-agent",
      (std::string(identity::kProductName) + "-desktop/" + identity::kVersion).c_str(), nullptr);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  if (!request.bearer_token.empty()) {
    soup_message_headers_replace(headers, "Authorization", ("Bearer " + request.bearer_token).c_str());
  }
  soup_message_headers_replace(headers, "Accept", "application/json");
  // With another method, json_body is ignored.
  if (request.method == "POST") {
    g_autoptr(GBytes) body = g_bytes_new(request.json_body.data(), request.json_body.size());
    soup_message_set_request_body_from_bytes(message, "application/json", body);
  }
  g_autoptr(GError) error = nullptr;
  g_autoptr(GBytes) response = soup_session_send_and_read(session, message, nullptr, &error);
  if (response == nullptr) {
    result.error = error != nullptr ? error->message : "no response";
  } else {
    // Reached means only that a response was read: a 404 or 500 lands here too, so callers must
    // look at the status.
    result.reached = true;
    result.status = soup_message_get_status(message);
    gsize size = 0;
    // An empty response can give a null pointer with size 0, and a null must not go to assign.
    const auto* data = static_cast<const char*>(g_bytes_get_data(response, &size));
    result.body.assign(data == nullptr ? "" : data, size);
  }
  return result;
}

}  // namespace zellivant::host
