// Events between host and page: the page registers listeners by name, the host (or the page itself)
// emits, and each listener is called back in the page through `deliver`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "host/command_table.h"

namespace zellivant::host {

// Raised with `{width, height}` whenever the main window's size changes.
inline constexpr const char* kResizeEvent = "zellivant://resize";

class EventHub {
 public:
  // Calls the page's listener `handler_id` with `{event, payload}`; runs on the main thread.
  using Deliver = std::function<void(int64_t handler_id, const nlohmann::json& event)>;

  explicit EventHub(Deliver deliver);

  // Registers listen, unlisten, emit and emit_to (main thread). The hub must outlive `table`'s use.
  void register_commands(CommandTable& table);

  // Delivers `payload` to every listener of `event`.
  void emit(const std::string& event, const nlohmann::json& payload);

  bool has_listeners(const std::string& event) const;

  // Forgets every listener: a new page (a reload) numbers its listeners afresh, so those of the page
  // it replaced must not receive its events.
  void clear();

 private:
  Deliver deliver_;
  std::map<std::string, std::set<int64_t>, std::less<>> listeners_;
};

}  // namespace zellivant::host
