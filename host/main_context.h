// Carries work from any thread to the main thread (the thread that runs the default main context).
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace zellivant::host {

class MainContextMailbox {
 public:
  MainContextMailbox();
  // Drops whatever is still undelivered: after the main loop has stopped nobody may run it.
  ~MainContextMailbox();
  MainContextMailbox(const MainContextMailbox&) = delete;
  MainContextMailbox& operator=(const MainContextMailbox&) = delete;

  // Queues `task` on the default main context ahead of redraws (a reply the page awaits matters more than a
  // frame). Safe from any thread. The task never runs on the calling thread, not even when no loop is
  // running: it waits for the main loop, and is dropped (never run, never destroyed) once the mailbox is
  // closed.
  void post(std::function<void()> task) const;

  // Stops delivery: tasks queued but not yet run, and every later post, are dropped. Call on the main
  // thread once its loop has ended (workers may still finish work and post replies after that).
  void close();

 private:
  std::shared_ptr<std::atomic<bool>> open_;
};

}  // namespace zellivant::host
