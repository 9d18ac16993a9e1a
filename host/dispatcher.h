// Turns one page message into exactly one reply: checks its shape and the window's permission, finds
// the command and runs it on the thread the command asks for. The reply always arrives through
// `post_to_main`, so callers answer the page from one thread whatever the command did.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/command_table.h"
#include "host/worker_pool.h"
#include "store/outcome.h"

namespace zellivant::host {

class Dispatcher {
 public:
  using Reply = std::function<void(Outcome)>;
  using PostToMain = std::function<void(std::function<void()>)>;

  // `table`, `workers` and `serial` must outlive the dispatcher; `serial` has one thread.
  Dispatcher(const CommandTable& table, WorkerPool& workers, WorkerPool& serial, PostToMain post_to_main);

  // `message` is the page's `{cmd, args}` value. `reply` is called exactly once, on the main thread.
  // Main-thread commands run before this returns; worker and serial commands run later.
  void dispatch(const std::string& window_label, const nlohmann::json& message, Reply reply);

 private:
  const CommandTable& table_;
  WorkerPool& workers_;
  WorkerPool& serial_;
  PostToMain post_to_main_;
};

}  // namespace zellivant::host
