#include "host/dispatcher.h"

#include <exception>
#include <memory>

#include "host/permissions.h"

namespace zellivant::host {
namespace {

// A handler that throws is a bug, but the page must still get its reply and the host keep running.
Outcome run_guarded(const CommandHandler& handler, const nlohmann::json& args) {
  try {
    return handler(args);
  } catch (const std::exception& error) {
    return Outcome::failure(error.what());
  } catch (...) {
    return Outcome::failure("command failed");
  }
}

}  // namespace

Dispatcher::Dispatcher(const CommandTable& table, WorkerPool& workers, WorkerPool& serial,
                       PostToMain post_to_main)
    : table_(table), workers_(workers), serial_(serial), post_to_main_(std::move(post_to_main)) {}

void Dispatcher::dispatch(const std::string& window_label, const nlohmann::json& message, Reply reply) {
  auto refuse = [&](std::string text) { post_to_main_([reply, text] { reply(Outcome::failure(text)); }); };

  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    return refuse("invalid message: expected an object {cmd, args}");
  }
  const std::string name = message["cmd"].get<std::string>();
  nlohmann::json args = message.value("args", nlohmann::json::object());
  if (args.is_null()) args = nlohmann::json::object();
  if (!args.is_object()) return refuse("invalid arguments for " + name + ": expected an object");

  if (!is_permitted(window_label, name)) {
    return refuse(name + " not allowed on window " + window_label);
  }
  const Command* command = table_.find(name);
  if (command == nullptr) return refuse(unknown_command_error(name));

  if (command->execution == Execution::kMainThread) {
    reply(run_guarded(command->handler, args));
    return;
  }
  WorkerPool& pool = command->execution == Execution::kSerial ? serial_ : workers_;
  // The reply moves along rather than being copied, so the worker keeps no reference to it: the last one
  // must be released on the main thread.
  pool.submit([handler = command->handler, args = std::move(args), reply = std::move(reply),
               post = post_to_main_]() mutable {
    auto outcome = std::make_shared<Outcome>(run_guarded(handler, args));
    post([reply = std::move(reply), outcome] { reply(std::move(*outcome)); });
  });
}

}  // namespace zellivant::host
