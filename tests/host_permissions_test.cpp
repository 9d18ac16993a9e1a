#include "host/permissions.h"

#include <gtest/gtest.h>

namespace zellivant::host {
namespace {

struct Case {
  const char* window;
  const char* command;
  bool permitted;
};

TEST(Permissions, MainWindowAllowList) {
  const Case cases[] = {
      {"main", "plugin:sql|load", true},
      {"main", "plugin:sql|execute", true},
      {"main", "plugin:sql|select", true},
      {"main", "plugin:sql|close", true},
      {"main", "plugin:sql|transaction", true},
      {"main", "plugin:opener|open_url", true},
      {"main", "plugin:window|start_dragging", true},
      {"main", "plugin:window|toggle_maximize", true},
      {"main", "plugin:window|is_maximized", true},
      {"main", "plugin:event|listen", true},
      {"main", "plugin:event|emit_to", true},
      {"main", "plugin:app|version", true},
      {"main", "list_system_printers", true},
      {"main", "print_raw_bytes", true},
      {"main", "print_page", true},
      {"main", "choose_export_file", true},
      {"main", "write_export", true},
      {"main", "save_export", false},
      {"main", "choose_restore_file", true},
      {"main", "prepare_restore", true},
      {"main", "restore_backup", true},
      // Updates are not carried; neither are window changes the title bar does not need.
      {"main", "plugin:updater|check", false},
      {"main", "plugin:updater|download_and_install", false},
      {"main", "plugin:window|set_size", false},
      {"main", "plugin:window|set_decorations", false},
      {"main", "plugin:opener|open_path", false},
      {"main", "plugin:shell|execute", false},
      {"main", "plugin:sql|select ", false},
      {"main", "", false},
      {"other", "plugin:sql|select", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_permitted(c.window, c.command), c.permitted) << c.window << " " << c.command;
  }
}

}  // namespace
}  // namespace zellivant::host
