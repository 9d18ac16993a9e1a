// One running application per profile. The first start on a profile (its XDG data folder) holds a lock
// file there for its whole life and listens on a local socket beside it; a later start on the same profile
// finds the lock held and asks the first, through the socket, to present its window, then ends. Profiles
// with other XDG folders do not meet. No desktop session bus is needed.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gio/gio.h>

#include "store/outcome.h"
#include "store/result.h"

namespace zellivant::host {

class InstanceLock {
 public:
  // Called on the main context with the startup notification id the later start brought ("" for none).
  using PresentRequest = std::function<void(const std::string& startup_id)>;

  // Takes the profile whose data folder is `folder` (created, private, when missing). The value is nullptr
  // when another process holds it, which is no failure; a failure means the lock cannot be taken at all.
  static Result<std::unique_ptr<InstanceLock>> try_acquire(const std::filesystem::path& folder);

  // Like try_acquire, but waits up to `patience` for a holder to let go (a process that is still closing).
  static Result<std::unique_ptr<InstanceLock>> acquire_within(const std::filesystem::path& folder,
                                                              std::chrono::milliseconds patience);

  // Releases the lock and stops listening.
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Starts answering later starts on the thread-default main context: each request from a process of the
  // same user runs `present`. Fails when the socket cannot be set up.
  Status listen(PresentRequest present);

 private:
  InstanceLock(std::filesystem::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}
  static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self);

  std::filesystem::path folder_;
  int fd_;
  std::filesystem::path socket_path_;
  GSocketService* service_ = nullptr;
  // Cancelled on destruction, so a request still being read never reaches `present_`.
  GCancellable* cancellable_ = nullptr;
  PresentRequest present_;
};

// Asks the process holding the profile of `folder` to present its window, passing `startup_id` (kept only
// if it is a short printable token). Keeps trying for `patience`, since the holder may still be starting.
// Success: "true".
Outcome ask_running_instance_to_present(const std::filesystem::path& folder, const std::string& startup_id,
                                        std::chrono::milliseconds patience);

}  // namespace zellivant::host
