// The application's GTK-free half as the window runs it, for host tests: commands dispatched as the page
// sends them, workers that really run beside the caller, and replies that reach the caller only when it
// runs the posted tasks, as the window's main loop would. A reply still pending after dispatch() returned
// is a reply the window did not wait for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/application.h"

namespace zellivant::host::testing {

class CoreUnderTest {
 public:
  explicit CoreUnderTest(const std::filesystem::path& config_dir)
      : core_(config_dir, [this](std::function<void()> task) {
          std::lock_guard lock(mutex_);
          posted_.push_back(std::move(task));
          arrived_.notify_all();
        }) {}

  CoreApplication& core() { return core_; }

  // Sends {cmd, args} as the page does; `reply` receives the answer once run_posted() delivers it (at
  // once for a main-thread command).
  void send(const std::string& cmd, const nlohmann::json& args, std::function<void(Outcome)> reply) {
    core_.dispatcher().dispatch("main", {{"cmd", cmd}, {"args", args}}, std::move(reply));
  }

  // Runs posted tasks as the main loop would until `done()` holds; false after a minute without it.
  bool run_posted_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_until(lock, deadline, [this] { return !posted_.empty(); })) return false;
        task = std::move(posted_.front());
        posted_.pop_front();
      }
      task();
    }
    return true;
  }

  // Sends and waits for the answer.
  Outcome call(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object()) {
    std::optional<Outcome> answer;
    send(cmd, args, [&answer](Outcome outcome) { answer = std::move(outcome); });
    EXPECT_TRUE(run_posted_until([&answer] { return answer.has_value(); })) << cmd << " never answered";
    return answer.value_or(Outcome::failure("no answer"));
  }

  // The answer's JSON value; records a failure when the command failed.
  nlohmann::json value_of(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object()) {
    const Outcome answer = call(cmd, args);
    EXPECT_TRUE(answer.ok()) << cmd << ": " << answer.error();
    return answer.ok() ? nlohmann::json::parse(answer.json()) : nlohmann::json();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> posted_;
  // Last: its workers post into the queue above until it is destroyed.
  CoreApplication core_;
};

}  // namespace zellivant::host::testing
