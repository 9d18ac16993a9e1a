#include "host/navigation.h"

#include <gtest/gtest.h>

#include "host/opener.h"

namespace zellivant::host {
namespace {

TEST(Navigation, OnlyTheAppOriginLoadsInside) {
  struct Case {
    const char* url;
    bool new_window;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      {"zellivant://localhost/index.html", false, NavigationVerdict::kLoad},
      {"zellivant://localhost/invoices/42", false, NavigationVerdict::kLoad},
      {"ZELLIVANT://LOCALHOST/", false, NavigationVerdict::kLoad},
      {"zellivant://localhost/", true, NavigationVerdict::kDrop},
      {"zellivant://evil.example/", false, NavigationVerdict::kDrop},
      {"zellivant://localhost:8080/", false, NavigationVerdict::kDrop},
      {"zellivant://user@localhost/", false, NavigationVerdict::kDrop},
      {"about:blank", false, NavigationVerdict::kLoad},
      {"https://example.com/page", false, NavigationVerdict::kOpenExternally},
      {"http://example.com/", true, NavigationVerdict::kOpenExternally},
      {"mailto:sales@example.com", false, NavigationVerdict::kOpenExternally},
      {"tel:+212600000000", false, NavigationVerdict::kOpenExternally},
      {"file:///etc/passwd", false, NavigationVerdict::kDrop},
      {"javascript:alert(1)", false, NavigationVerdict::kDrop},
      {"data:text/html,hi", false, NavigationVerdict::kDrop},
      {"not a url", false, NavigationVerdict::kDrop},
  };
  for (const auto& c : cases) EXPECT_EQ(judge_navigation(c.url, c.new_window), c.verdict) << c.url;
}

TEST(Opener, OnlyWebMailAndPhoneAddresses) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/a?b=c", true},
      {"HTTP://example.com", true},
      {"mailto:a@b.ma", true},
      {"tel:0522000000", true},
      {"https:relative", false},
      {"https://", false},
      {"file:///home", false},
      {"ftp://example.com", false},
      {"smb://server/share", false},
      {" https://example.com", false},
      {"https://zellivant.com@evil.example/", false},
      {"https://user:secret@example.com/", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& [url, openable] : cases) EXPECT_EQ(is_openable_url(url), openable) << url;
}

TEST(Opener, RefusesBeforeReachingTheDesktop) {
  const auto outcome = open_url("file:///etc/passwd");
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "not allowed to open url: file:///etc/passwd");
}

}  // namespace
}  // namespace zellivant::host
