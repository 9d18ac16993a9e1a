/*
 * Sends messages through a real Dispatcher and checks the reply, the thread used and whether a
 * handler ran. The fixture fills a command table with handlers that count their calls, and run
 * builds fresh worker pools around it for each message. Leaving the inner block of run joins those
 * pools, so the results can be read without further waiting. Replies are counted because a command
 * must answer exactly once, even when it throws.
 */
#include "host/dispatcher.h"

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace zellivant::host {
namespace {

using nlohmann::json;

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    // Echoes its arguments, so the reply shows what the dispatcher passed to the handler.
    table_.add("plugin:window|minimize", Execution::kMainThread, [this](const json& args) {
      ++calls_;
      return Outcome::success(args);
    });
    // Registered but not permitted: must stay unreachable.
    table_.add("plugin:updater|check", Execution::kMainThread, [this](const json&) {
      ++calls_;
      return Outcome::success(nullptr);
    });
    table_.add("plugin:sql|select", Execution::kWorker, [this](const json&) {
      ++calls_;
      worker_thread_ = std::this_thread::get_id();
      return Outcome::success(json::array({{{"one", 1}}}));
    });
    // Throws on a worker, where an exception that escaped the thread would end the process.
    table_.add("plugin:sql|execute", Execution::kWorker,
               [](const json&) -> Outcome { throw std::runtime_error("boom"); });
  }

  // Dispatches, lets every task the call queued finish, and returns the reply; fails the test unless exactly
  // one came.
  Outcome run(const json& message) {
    // Atomic because a reply may arrive on a worker thread. Both variables live outside the block
    // so that they outlast the pools.
    std::atomic<int> replies = 0;
    std::optional<Outcome> first;
    {
      // A pool finishes its queued work before it is destroyed, so a late second reply has arrived by the
      // time the replies are counted.
      WorkerPool workers(2);
      WorkerPool serial(1);
      // Posted tasks run at once on whichever thread posts them, so no main loop is needed.
      Dispatcher dispatcher(table_, workers, serial, [](std::function<void()> task) { task(); });
      dispatcher.dispatch("main", message, [&](Outcome outcome) {
        if (++replies == 1) first = std::move(outcome);
      });
    }
    EXPECT_EQ(replies, 1);
    // A missing reply becomes a failure, so the caller still has an Outcome to inspect.
    return first.value_or(Outcome::failure("no reply"));
  }

  CommandTable table_;
  std::atomic<int> calls_{0};
  // Written on a worker and read only after run has joined the pools, so it needs no lock.
  std::thread::id worker_thread_;
};

TEST_F(DispatcherTest, RejectsWithoutEffect) {
  struct Case {
    json message;
    const char* error;
  };
  // The cases follow the order of the checks: message shape, permission, then lookup.
  // "plugin:updater|check" is in the table yet refused, while "plugin:window|close" passes the
  // permission check and fails only because this table lacks it.
  const Case cases[] = {
      {json::array(), "invalid message: expected an object {cmd, args}"},
      {json{{"args", json::object()}}, "invalid message: expected an object {cmd, args}"},
      {json{{"cmd", 7}}, "invalid message: expected an object {cmd, args}"},
      {json{{"cmd", "plugin:window|minimize"}, {"args", json::array()}},
       "invalid arguments for plugin:window|minimize: expected an object"},
      {json{{"cmd", "plugin:updater|check"}}, "plugin:updater|check not allowed on window main"},
      {json{{"cmd", "plugin:nothing|here"}}, "plugin:nothing|here not allowed on window main"},
      {json{{"cmd", "plugin:window|close"}}, "command plugin:window|close not found"},
  };
  for (const auto& c : cases) {
    const auto outcome = run(c.message);
    ASSERT_FALSE(outcome.ok()) << c.message;
    EXPECT_EQ(outcome.error(), c.error) << c.message;
  }
  // One count covers all cases: a refused message must not have reached any of the counting
  // handlers.
  EXPECT_EQ(calls_, 0);
}

TEST_F(DispatcherTest, MainThreadCommandsRunInPlaceWithTheirArguments) {
  const auto outcome = run({{"cmd", "plugin:window|minimize"}, {"args", {{"a", 1}}}});
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.json(), R"({"a":1})");
  // Missing or null args arrive as an empty object.
  EXPECT_EQ(run({{"cmd", "plugin:window|minimize"}}).json(), "{}");
  EXPECT_EQ(run({{"cmd", "plugin:window|minimize"}, {"args", nullptr}}).json(), "{}");
}

TEST_F(DispatcherTest, WorkerCommandsRunOffTheCallingThread) {
  const auto outcome = run({{"cmd", "plugin:sql|select"}, {"args", json::object()}});
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.json(), R"([{"one":1}])");
  EXPECT_NE(worker_thread_, std::this_thread::get_id());
}

TEST_F(DispatcherTest, AThrowingCommandStillReplies) {
  const auto outcome = run({{"cmd", "plugin:sql|execute"}});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "boom");
}

}  // namespace
}  // namespace zellivant::host
