/*
 * Maps request paths to files embedded in the executable. resolve_asset() tries up to four paths
 * against the lookup it is given and returns the first hit, typed by the path that matched and not
 * by the one requested. embedded_assets() builds such a lookup over GResource data and copies each
 * body out.
 */
#include "host/assets.h"

#include <array>
#include <utility>

#include <gio/gio.h>

namespace zellivant::host {

std::string content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // The last dot counts only after the last slash: "/v1.2/readme" has no extension and is served
  // as bytes, while "/a.b/X.PNG" gives ".PNG", which matches ".png" because case is ignored.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const auto extension = path.substr(dot);
    for (const auto& [known, type] : kTypes) {
      if (g_ascii_strcasecmp(std::string(known).c_str(), std::string(extension).c_str()) == 0) {
        return std::string(type);
      }
    }
  }
  return "application/octet-stream";
}

std::optional<Asset> resolve_asset(std::string_view request_path, const AssetLookup& lookup) {
  std::string path(request_path);
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  std::string directory = path;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  // For "/" this leaves an empty string, so the third candidate is "/index.html" and not
  // "//index.html"; "/help/" has become "/help" and gives "/help/index.html".
  if (directory == "/") directory.clear();

  const std::array<std::string, 4> candidates = {path, path + ".html", directory + "/index.html",
                                                 "/index.html"};
  for (const auto& candidate : candidates) {
    if (auto body = lookup(candidate)) {
      return Asset{candidate, content_type_for(candidate), std::move(*body)};
    }
  }
  return std::nullopt;
}

AssetLookup embedded_assets(std::string resource_prefix) {
  return [prefix = std::move(resource_prefix)](std::string_view path) -> std::optional<std::string> {
    const std::string resource_path = prefix + std::string(path);
    g_autoptr(GBytes) bytes =
        g_resources_lookup_data(resource_path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) return std::nullopt;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // An empty resource can have null data; it still counts as found, unlike the nullopt above.
    return data == nullptr ? std::string() : std::string(data, size);
  };
}

}  // namespace zellivant::host
