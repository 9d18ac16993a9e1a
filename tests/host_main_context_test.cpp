#include "host/main_context.h"

#include <atomic>
#include <thread>

#include <glib.h>
#include <gtest/gtest.h>

namespace zellivant::host {
namespace {

// Runs the default main context until nothing is pending.
void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(MainContextMailbox, DeliversOnTheMainThreadOnly) {
  MainContextMailbox mailbox;
  const auto main_thread = std::this_thread::get_id();
  std::atomic<int> runs = 0;
  std::thread::id ran_on;
  // No loop runs while the worker posts: the task must wait for one instead of running on the worker.
  std::thread worker([&] {
    mailbox.post([&] {
      ran_on = std::this_thread::get_id();
      ++runs;
    });
  });
  worker.join();
  EXPECT_EQ(runs, 0);
  drain();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ran_on, main_thread);
}

TEST(MainContextMailbox, DropsWhatArrivesAfterTheLoopEnded) {
  MainContextMailbox mailbox;
  std::atomic<int> runs = 0;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  mailbox.post([&] { ++runs; });
  g_idle_add(
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  EXPECT_EQ(runs, 1);

  // As at shutdown: the loop is over, a reply queued before closing and one posted by a worker after.
  mailbox.post([&] { ++runs; });
  mailbox.close();
  std::thread worker([&] { mailbox.post([&] { ++runs; }); });
  worker.join();
  drain();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace zellivant::host
