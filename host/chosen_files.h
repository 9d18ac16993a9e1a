// The files the user chose in the desktop's dialogs, held by the host under handles the page cannot
// forge: the page asks for work on "the file chosen as <handle>" and never names a path, so no message it
// sends can make the host write or read anywhere the user did not pick. Safe from any thread: the dialog
// holds a file on the main thread, a worker takes it.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zellivant::host {

// What a chosen file may be used for: a handle of one use is refused for the other.
enum class FileUse { kWriteExport, kRestoreFrom };

class ChosenFiles {
 public:
  // Holds `path` for `use`; answers its handle (random, 128 bits). Only the newest few stay held: a
  // handle the page never used is forgotten after a while.
  std::string hold(std::filesystem::path path, FileUse use);

  // The path held under `handle` for `use`, or nullopt. The handle is spent: a second take answers
  // nullopt.
  std::optional<std::filesystem::path> take(std::string_view handle, FileUse use);

 private:
  struct Held {
    std::string handle;
    std::filesystem::path path;
    FileUse use;
  };
  static constexpr size_t kHeldAtMost = 8;

  std::mutex mutex_;
  std::deque<Held> held_;
};

}  // namespace zellivant::host
