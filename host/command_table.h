// The table of commands the page may call by name, independent of GTK so that the stdio harness
// serves exactly the same table as the window.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/outcome.h"

namespace zellivant::host {

// Where a command runs. Main-thread commands touch GTK and must not block. Worker commands may block (SQL)
// and finish in any order. Serial commands wait on outside programs (the print scheduler, the desktop's
// URL handler): they run off the main thread, one at a time, in call order, so print jobs keep their order
// and a slow scheduler never freezes the window.
enum class Execution { kMainThread, kWorker, kSerial };

using CommandHandler = std::function<Outcome(const nlohmann::json& args)>;

struct Command {
  Execution execution;
  CommandHandler handler;
};

class CommandTable {
 public:
  // Registers `name`; a second registration of the same name replaces the first.
  void add(std::string name, Execution execution, CommandHandler handler);

  // The command registered under `name`, or nullptr.
  const Command* find(const std::string& name) const;

  // Every registered name, in order.
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

// The text a caller receives for a name that nothing answers.
std::string unknown_command_error(const std::string& name);

}  // namespace zellivant::host
