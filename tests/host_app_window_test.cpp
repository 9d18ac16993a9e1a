// The assembled application under a real display: what it registers is exactly what the window may call.

#include "host/app_window.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/identity.h"
#include "host/permissions.h"

namespace zellivant::host {
namespace {

// The display is opened once for the whole suite and its result kept in display_; SetUp then
// decides before each test whether it can run at all.
class ApplicationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A throw-away profile: nothing of the machine's own is read or written.
    static const std::filesystem::path profile = [] {
      // mkdtemp writes the chosen name over the trailing X's, so the pattern has to be a writable
      // array and not a pointer to a literal.
      char pattern[] = "/tmp/zellivant-app-test-XXXXXX";
      return std::filesystem::path(mkdtemp(pattern));
    }();
    // These are set before GTK starts because GLib works out the user directories once and keeps
    // the answer.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      setenv(variable, (profile / variable).c_str(), 1);
    }
    // Unlike gtk_init, this returns false when no display can be opened instead of ending the
    // process.
    display_ = gtk_init_check(nullptr, nullptr);
    if (display_) declare_desktop_identity();
  }

  void SetUp() override {
    if (display_) return;
    // Under CI a missing display is a failure, so that a run which tested nothing cannot pass as a
    // success.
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

  // The sets are compared in both directions, so a mismatch names the command and says which side
  // lacks it.
  for (const auto& name : registered)
    EXPECT_TRUE(permitted.count(name)) << name << " is registered but refused";
  for (const auto& name : permitted)
    EXPECT_TRUE(registered.count(name)) << name << " is permitted but missing";
}

// The desktop groups the window under its menu entry only when these names agree.
TEST_F(ApplicationTest, WindowCarriesTheNamesOfItsMenuEntry) {
  auto created = Application::create({});
  ASSERT_TRUE(created.ok()) << created.error();
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(created.value()->view()));
  // Realizing creates the window's native resources without showing it on the screen.
  gtk_widget_realize(window);

  const std::filesystem::path entry_file = ZELLIVANT_DESKTOP_ENTRY;
  EXPECT_EQ(entry_file.stem(), identity::kApplicationId);
  g_autoptr(GKeyFile) entry = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(entry, entry_file.c_str(), G_KEY_FILE_NONE, nullptr));
  // Returns a std::string copy made before g_autofree releases the text; an absent key reads as an
  // empty string.
  auto value = [&](const char* key) -> std::string {
    g_autofree gchar* text = g_key_file_get_string(entry, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
    return text != nullptr ? text : "";
  };

  EXPECT_EQ(value("Icon"), gtk_window_get_icon_name(GTK_WINDOW(window)));
  EXPECT_EQ(value("StartupWMClass"), g_get_prgname());
  EXPECT_EQ(value("StartupWMClass"), gdk_get_program_class());
  EXPECT_EQ(value("Icon"), identity::kApplicationId);
  EXPECT_EQ(value("Exec"), identity::kProductName);
}

}  // namespace
}  // namespace zellivant::host
