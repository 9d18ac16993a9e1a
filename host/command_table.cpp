/*
 * Keeps each command's handler and execution mode in a map keyed by name, where the dispatcher
 * looks them up.
 */
#include "host/command_table.h"

namespace zellivant::host {

void CommandTable::add(std::string name, Execution execution, CommandHandler handler) {
  commands_.insert_or_assign(std::move(name), Command{execution, std::move(handler)});
}

// Points into the map: adding other names leaves it valid, adding the same name overwrites the
// command behind it.
const Command* CommandTable::find(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> names;
  names.reserve(commands_.size());
  for (const auto& [name, command] : commands_) names.push_back(name);
  return names;
}

std::string unknown_command_error(const std::string& name) { return "command " + name + " not found"; }

}  // namespace zellivant::host
