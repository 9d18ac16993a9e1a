/*
 * Keeps, for each event name, the set of numeric handler ids the page has registered, and passes
 * emitted events to them through `deliver_`. The page's commands check their arguments before they
 * touch `listeners_`, the map that `emit` reads, and both emitting commands end in that same
 * `emit`. The map has no lock: the commands are registered for the main thread, and host code
 * calling the hub directly must keep to it too.
 */
#include "host/events.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "host/identity.h"

namespace zellivant::host {
namespace {

bool is_valid_event_name(const nlohmann::json& value) {
  if (!value.is_string()) return false;
  const auto& name = value.get_ref<const std::string&>();
  // The bytes are taken as unsigned char because std::isalnum is undefined for the negative values
  // a plain char may hold.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

Outcome invalid(const char* command, const char* what) {
  return Outcome::failure(std::string("invalid arguments for plugin:event|") + command + ": " + what);
}

// Targets arrive as a bare label or as an object naming one.
std::string target_label(const nlohmann::json& target) {
  if (target.is_string()) return target.get<std::string>();
  if (target.is_object() && target.contains("label") && target["label"].is_string()) {
    return target["label"].get<std::string>();
  }
  return {};
}

}  // namespace

EventHub::EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

void EventHub::register_commands(CommandTable& table) {
  table.add("plugin:event|listen", Execution::kMainThread, [this](const nlohmann::json& args) {
    // A missing key becomes null and fails the check, so `args["event"]` below is reached only
    // when the key exists.
    if (!is_valid_event_name(args.value("event", nlohmann::json())))
      return invalid("listen", "bad event name");
    const auto handler = args.value("handler", nlohmann::json());
    if (!handler.is_number_integer()) return invalid("listen", "handler must be a whole number");
    // A set, so registering the same handler twice for an event still gives one callback per emit.
    listeners_[args["event"].get<std::string>()].insert(handler.get<int64_t>());
    // The handler number is also the listener's id, which unlisten expects as `eventId`.
    return Outcome::success(handler);
  });
  table.add("plugin:event|unlisten", Execution::kMainThread, [this](const nlohmann::json& args) {
    if (!is_valid_event_name(args.value("event", nlohmann::json())))
      return invalid("unlisten", "bad event name");
    const auto id = args.value("eventId", nlohmann::json());
    if (!id.is_number_integer()) return invalid("unlisten", "eventId must be a whole number");
    // An unknown event or id is not an error, so unlistening twice succeeds both times.
    if (auto it = listeners_.find(args["event"].get<std::string>()); it != listeners_.end()) {
      it->second.erase(id.get<int64_t>());
      // `has_listeners` looks only for the name, so an emptied set must not stay behind.
      if (it->second.empty()) listeners_.erase(it);
    }
    return Outcome::success(nullptr);
  });
  table.add("plugin:event|emit", Execution::kMainThread, [this](const nlohmann::json& args) {
    if (!is_valid_event_name(args.value("event", nlohmann::json()))) return invalid("emit", "bad event name");
    emit(args["event"].get<std::string>(), args.value("payload", nlohmann::json()));
    return Outcome::success(nullptr);
  });
  table.add("plugin:event|emit_to", Execution::kMainThread, [this](const nlohmann::json& args) {
    if (!is_valid_event_name(args.value("event", nlohmann::json())))
      return invalid("emit_to", "bad event name");
    const std::string label = target_label(args.value("target", nlohmann::json()));
    if (label != identity::kMainWindowLabel) return Outcome::failure("no window labelled " + label);
    emit(args["event"].get<std::string>(), args.value("payload", nlohmann::json()));
    return Outcome::success(nullptr);
  });
}

void EventHub::emit(const std::string& event, const nlohmann::json& payload) {
  auto it = listeners_.find(event);
  if (it == listeners_.end()) return;
  // A listener may unlisten while being called back; deliver to the set as it was.
  const std::vector<int64_t> handlers(it->second.begin(), it->second.end());
  const nlohmann::json message = {{"event", event}, {"payload", payload}};
  for (int64_t handler : handlers) deliver_(handler, message);
}

bool EventHub::has_listeners(const std::string& event) const { return listeners_.contains(event); }

void EventHub::clear() { listeners_.clear(); }

}  // namespace zellivant::host
