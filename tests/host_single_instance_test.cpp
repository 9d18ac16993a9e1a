#include "host/single_instance.h"

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace zellivant::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zellivant-instance-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The lock a successful acquisition holds (nullptr when another holds the profile); a failure fails the test.
std::unique_ptr<InstanceLock> held(Result<std::unique_ptr<InstanceLock>> acquired) {
  EXPECT_TRUE(acquired.ok()) << acquired.error();
  return acquired.ok() ? std::move(acquired).value() : nullptr;
}

// Runs the default main context until `done` is ready, as the application's main loop would.
template <typename T>
T serve_until(std::future<T>& done) {
  while (done.wait_for(0ms) != std::future_status::ready) g_main_context_iteration(nullptr, FALSE);
  return done.get();
}

TEST(InstanceLock, OneHolderPerProfileFolderWhileOtherProfilesRunSideBySide) {
  TempDir temp;
  const fs::path profile = temp.path() / "data" / "com.zellivant.desktop";
  auto first = held(InstanceLock::try_acquire(profile));
  ASSERT_NE(first, nullptr);

  auto second = InstanceLock::try_acquire(profile);
  ASSERT_TRUE(second.ok()) << "a held profile is not an error: " << second.error();
  EXPECT_EQ(second.value(), nullptr);
  EXPECT_NE(held(InstanceLock::try_acquire(temp.path() / "other-profile")), nullptr);

  // A later start waiting its turn gets the profile once the first lets go.
  auto waiting = std::async(std::launch::async,
                            [&] { return held(InstanceLock::acquire_within(profile, 5s)) != nullptr; });
  std::this_thread::sleep_for(200ms);
  first.reset();
  EXPECT_TRUE(waiting.get());
}

TEST(InstanceLock, ALaterStartAsksTheHolderToPresentItsWindow) {
  TempDir temp;
  const fs::path profile = temp.path() / "data";
  auto holder = held(InstanceLock::try_acquire(profile));
  ASSERT_NE(holder, nullptr);
  // A socket file left by a holder that crashed is replaced.
  std::ofstream(profile / "instance.sock") << "stale";

  std::vector<std::string> presented;
  const Status listening =
      holder->listen([&](const std::string& startup_id) { presented.push_back(startup_id); });
  ASSERT_TRUE(listening.ok()) << listening.error();

  for (const std::string startup_id : {"launcher-42_TIME1234", "not a token\nwith lines"}) {
    auto asked = std::async(std::launch::async,
                            [&] { return ask_running_instance_to_present(profile, startup_id, 5s); });
    const Outcome outcome = serve_until(asked);
    EXPECT_TRUE(outcome.ok()) << outcome.error();
  }
  EXPECT_EQ(presented, (std::vector<std::string>{"launcher-42_TIME1234", ""}));

  // Nobody listening (the holder has gone): the request gives up after its patience with a reason.
  holder.reset();
  EXPECT_FALSE(fs::exists(profile / "instance.sock"));
  const auto started = std::chrono::steady_clock::now();
  const Outcome unanswered = ask_running_instance_to_present(profile, "", 300ms);
  EXPECT_FALSE(unanswered.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

}  // namespace
}  // namespace zellivant::host
