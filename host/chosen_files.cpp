/*
 * Hands out a path once: hold queues it under a new random handle, dropping the oldest beyond
 * eight, and take removes it, both under one mutex.
 */
#include "host/chosen_files.h"

#include <glib.h>

#include <algorithm>

namespace zellivant::host {

std::string ChosenFiles::hold(std::filesystem::path path, FileUse use) {
  g_autofree gchar* uuid = g_uuid_string_random();
  std::string handle(uuid);
  std::lock_guard lock(mutex_);
  held_.push_back({handle, std::move(path), use});
  while (held_.size() > kHeldAtMost) held_.pop_front();
  return handle;
}

std::optional<std::filesystem::path> ChosenFiles::take(std::string_view handle, FileUse use) {
  std::lock_guard lock(mutex_);
  // A handle presented for the wrong use counts as not found and stays held for its proper use.
  const auto found = std::find_if(held_.begin(), held_.end(),
                                  [&](const Held& held) { return held.handle == handle && held.use == use; });
  if (found == held_.end()) return std::nullopt;
  std::filesystem::path path = std::move(found->path);
  held_.erase(found);
  return path;
}

}  // namespace zellivant::host
