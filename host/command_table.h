// The table of commands the page may call by name, independent of GTK so that the stdio harness
// serves exactly the same table as the window.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "store/outcome.h"

namespace zellivant::host {

// Where a command runs. Worker commands may block (SQL); main-thread commands touch GTK or CUPS and run
// in call order.
enum class Execution { kMainThread, kWorker };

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

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

// The text a caller receives for a name that nothing answers.
std::string unknown_command_error(const std::string& name);

}  // namespace zellivant::host
