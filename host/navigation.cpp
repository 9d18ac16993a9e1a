/*
 * Sorts each address into load, hand to the desktop or drop, by parsing it and comparing its
 * parts, so an address that merely starts like the app's own does not pass.
 */
#include "host/navigation.h"

#include <string>

#include <glib.h>

#include "host/identity.h"
#include "host/opener.h"

namespace zellivant::host {

bool is_app_origin(std::string_view url) {
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool ours = scheme != nullptr && host != nullptr &&
                    g_ascii_strcasecmp(scheme, identity::kScheme) == 0 &&
                    g_ascii_strcasecmp(host, identity::kHost) == 0 && g_uri_get_port(uri) == -1 &&
                    g_uri_get_userinfo(uri) == nullptr;
  g_uri_unref(uri);
  return ours;
}

NavigationVerdict judge_navigation(std::string_view url, bool new_window) {
  if (is_app_origin(url)) return new_window ? NavigationVerdict::kDrop : NavigationVerdict::kLoad;
  // The blank page holds nothing and cannot use the bridge; automation sessions start on it.
  if (url == "about:blank") return new_window ? NavigationVerdict::kDrop : NavigationVerdict::kLoad;
  if (is_openable_url(url)) return NavigationVerdict::kOpenExternally;
  return NavigationVerdict::kDrop;
}

}  // namespace zellivant::host
