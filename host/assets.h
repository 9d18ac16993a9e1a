// The embedded page and its files, as the asset scheme serves them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zellivant::host {

// Sent with every asset: only our own origin's code runs, and nothing is framed.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data: blob: https:; frame-src 'none'; object-src 'none'";

struct Asset {
  std::string path;  // the table path that answered, e.g. "/index.html"
  std::string content_type;
  std::string body;
};

// Looks one exact path up in the asset table ("/index.html", "/assets/main.js").
using AssetLookup = std::function<std::optional<std::string>(std::string_view path)>;

// The content type for a path's extension; unknown extensions are served as bytes.
std::string content_type_for(std::string_view path);

// Resolves a request path with the single-page fallbacks: the path itself, then with ".html"
// appended, then with "/index.html" appended, and finally the page "/index.html", so that deep routes
// and missing names land on the page instead of an error. Empty only when the page itself is missing.
std::optional<Asset> resolve_asset(std::string_view request_path, const AssetLookup& lookup);

// The asset table compiled into this executable (a GResource bundle under `resource_prefix`).
AssetLookup embedded_assets(std::string resource_prefix);

}  // namespace zellivant::host
