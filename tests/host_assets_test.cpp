/*
 * Checks how a request path becomes a served file and a content type, with a small in-memory table
 * standing in for the packaged files. The same lookup type is handed to resolve_asset in each
 * case, so no real file is needed. The content type and the security policy are also checked on
 * their own.
 */
#include "host/assets.h"

#include <map>

#include <gtest/gtest.h>

namespace zellivant::host {
namespace {

// The returned lookup owns the entries, so it outlives the argument. The transparent std::less<>
// lets find take the string_view without building a std::string.
AssetLookup table(std::map<std::string, std::string, std::less<>> entries) {
  return [entries = std::move(entries)](std::string_view path) -> std::optional<std::string> {
    auto it = entries.find(path);
    if (it == entries.end()) return std::nullopt;
    return it->second;
  };
}

TEST(Assets, FallbacksLandOnThePage) {
  const auto lookup = table({{"/index.html", "page"},
                             {"/assets/main.js", "script"},
                             {"/about.html", "about"},
                             {"/help/index.html", "help"}});
  struct Case {
    const char* request;
    const char* served;
    const char* type;
  };
  // An exact path is served as it is; "/about" gains ".html", "/help" finds its folder's index,
  // and an unknown path such as "/invoices/42" gets the root page.
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/assets/main.js", "/assets/main.js", "text/javascript"},
      {"/about", "/about.html", "text/html"},
      {"/help", "/help/index.html", "text/html"},
      {"/help/", "/help/index.html", "text/html"},
      {"/invoices/42", "/index.html", "text/html"},
      {"/assets/missing-chunk.js", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    const auto asset = resolve_asset(c.request, lookup);
    ASSERT_TRUE(asset) << c.request;
    EXPECT_EQ(asset->path, c.served) << c.request;
    EXPECT_EQ(asset->content_type, c.type) << c.request;
  }
}

// With an empty table even the last fallback, "/index.html", is absent, so the result is empty.
TEST(Assets, MissingPageIsTheOnlyMiss) { EXPECT_FALSE(resolve_asset("/anything", table({}))); }

TEST(Assets, ContentTypeByExtension) {
  // Case does not matter, as "/A.JS" shows, and the dot in "/dir.v2/file" belongs to a folder, so
  // it gives no extension.
  const std::pair<const char*, const char*> cases[] = {
      {"/a.css", "text/css"},
      {"/a.svg", "image/svg+xml"},
      {"/f/x.woff2", "font/woff2"},
      {"/A.JS", "text/javascript"},
      {"/x.png", "image/png"},
      {"/no-extension", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(Assets, PolicyKeepsForeignCodeAndFramesOut) {
  const std::string policy = kContentSecurityPolicy;
  EXPECT_NE(policy.find("default-src 'self'"), std::string::npos);
  EXPECT_NE(policy.find("frame-src 'none'"), std::string::npos);
  EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);
}

}  // namespace
}  // namespace zellivant::host
