/*
 * Keeps one token either in the desktop keyring, through libsecret, or in a plain file when the
 * keyring is turned off or does not take it. Loading, saving and forgetting hold the same mutex
 * and start with the keyring. A save the keyring accepts deletes the file; one that falls back
 * replaces the file whole. Keyring calls are synchronous, so callers wait for the secret service.
 */
#include "host/secret_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <libsecret/secret.h>

namespace zellivant::host {
namespace {

// Items are matched by schema name as well as by the purpose attribute, so changing either leaves
// a token stored earlier unfindable. The null name ends the attribute list.
const SecretSchema* token_schema() {
  static const SecretSchema schema = {
      "com.zellivant.desktop.CloudAccessToken",
      SECRET_SCHEMA_NONE,
      {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

constexpr const char* kPurpose = "cloud-access";

}  // namespace

SecretStore::SecretStore(std::filesystem::path fallback_file, bool use_secret_service)
    : fallback_file_(std::move(fallback_file)), use_secret_service_(use_secret_service) {}

std::optional<std::string> SecretStore::load() {
  std::lock_guard lock(mutex_);
  if (use_secret_service_) {
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(token_schema(), nullptr, &error, "purpose", kPurpose, nullptr);
    // A keyring error and a keyring without the item are treated alike: both lead on to the file.
    if (error == nullptr && secret != nullptr) {
      std::string token(secret);
      secret_password_free(secret);
      return token;
    }
    g_clear_error(&error);
  }
  // A file that is absent or cannot be opened reads as no characters, which ends in nullopt below.
  std::ifstream file(fallback_file_);
  std::string token((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
  if (token.empty()) return std::nullopt;
  return token;
}

Status SecretStore::save(const std::string& token) {
  std::lock_guard lock(mutex_);
  if (use_secret_service_) {
    g_autoptr(GError) error = nullptr;
    if (secret_password_store_sync(token_schema(), SECRET_COLLECTION_DEFAULT, "Zellivant cloud access",
                                   token.c_str(), nullptr, &error, "purpose", kPurpose, nullptr)) {
      // No copy stays behind in a file from a time without a secret service.
      std::error_code ignored;
      std::filesystem::remove(fallback_file_, ignored);
      return Status::success();
    }
    if (!warned_) {
      std::fprintf(stderr,
                   "zellivant: warning: no keyring answered (%s); the cloud access token is kept in %s, "
                   "readable only by you. To keep it in a keyring instead, install one that offers the "
                   "Secret Service (gnome-keyring, for example) and unlock it in your session.\n",
                   error != nullptr ? error->message : "unknown error", fallback_file_.c_str());
      warned_ = true;
    }
  }
  return save_to_file(token);
}

// Called with mutex_ held, and std::mutex must not be locked twice by one thread. The lock also
// keeps two saves from sharing the temporary name.
Status SecretStore::save_to_file(const std::string& token) {
  std::error_code error;
  std::filesystem::create_directories(fallback_file_.parent_path(), error);
  if (error)
    return Status::failure("cannot create " + fallback_file_.parent_path().string() + ": " + error.message());
  // Written beside and renamed over, created 0600 from the first byte: never readable by others.
  const std::string temporary = fallback_file_.string() + ".new";
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Status::failure("cannot write " + temporary);
  const std::string content = token + "\n";
  // The umask can strip bits from the mode given to open, so fchmod sets it exactly. A short write
  // is a failure: a 40-character token needs all 41 bytes, newline included. fsync precedes the
  // rename so the final name never points at unwritten data.
  const bool written = ::fchmod(fd, 0600) == 0 &&
                       ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), fallback_file_.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return Status::failure("cannot write " + fallback_file_.string());
  }
  return Status::success();
}

// Clears both places because the token may be in either; errors are dropped.
void SecretStore::forget() {
  std::lock_guard lock(mutex_);
  if (use_secret_service_) {
    GError* error = nullptr;
    secret_password_clear_sync(token_schema(), nullptr, &error, "purpose", kPurpose, nullptr);
    g_clear_error(&error);
  }
  std::error_code ignored;
  std::filesystem::remove(fallback_file_, ignored);
}

}  // namespace zellivant::host
