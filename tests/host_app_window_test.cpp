// The assembled application under a real display: what it registers is exactly what the window may call.

#include "host/app_window.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/permissions.h"

namespace zellivant::host {
namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A throw-away profile: nothing of the machine's own is read or written.
    static const std::filesystem::path profile = [] {
      char pattern[] = "/tmp/zellivant-app-test-XXXXXX";
      return std::filesystem::path(mkdtemp(pattern));
    }();
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      setenv(variable, (profile / variable).c_str(), 1);
    }
    display_ = gtk_init_check(nullptr, nullptr);
  }

  void SetUp() override {
    if (display_) return;
    if (std::getenv("CI") != nullptr) FAIL() << "no display: run under scripts/with-display";
    GTEST_SKIP() << "no display";
  }

  static bool display_;
};

bool ApplicationTest::display_ = false;

TEST_F(ApplicationTest, RegistersExactlyThePermittedCommands) {
  auto created = Application::create({});
  ASSERT_TRUE(created.ok()) << created.error();
  const auto& app = created.value();
  const auto names = app->commands().names();
  const std::set<std::string> registered(names.begin(), names.end());
  std::set<std::string> permitted;
  for (auto name : main_window_commands()) permitted.emplace(name);

  for (const auto& name : registered)
    EXPECT_TRUE(permitted.count(name)) << name << " is registered but refused";
  for (const auto& name : permitted)
    EXPECT_TRUE(registered.count(name)) << name << " is permitted but missing";
}

}  // namespace
}  // namespace zellivant::host
