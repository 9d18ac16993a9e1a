// Where the cloud service's access token is kept: the desktop's secret service when one answers, else a
// file only its owner may read in the configuration folder. Safe to use from several threads.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "store/result.h"

namespace zellivant::host {

class SecretStore {
 public:
  // `fallback_file` is used only when no secret service answers.
  SecretStore(std::filesystem::path fallback_file, bool use_secret_service = true);

  std::optional<std::string> load();
  // Fails with why the token could not be kept.
  Status save(const std::string& token);
  void forget();

 private:
  Status save_to_file(const std::string& token);

  const std::filesystem::path fallback_file_;
  const bool use_secret_service_;
  std::mutex mutex_;
  bool warned_ = false;
};

}  // namespace zellivant::host
