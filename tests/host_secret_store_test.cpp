// Where the cloud access token is kept. `Keyring` runs inside scripts/with-keyring (a session bus with an
// unlocked keyring of its own); `NoKeyring` runs with no session bus at all. tests/CMakeLists.txt starts
// each suite in its own setting.

#include "host/secret_store.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace zellivant::host {
namespace {

std::filesystem::path fresh_folder() {
  char pattern[] = "/tmp/zellivant-secret-test-XXXXXX";
  return std::filesystem::path(mkdtemp(pattern));
}

std::string content_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Keyring, SignInKeepsTheTokenInTheKeyringAndSignOutRemovesIt) {
  ASSERT_NE(std::getenv("ZELLIVANT_KEYRING_HOME"), nullptr) << "run under scripts/with-keyring";
  const std::filesystem::path folder = fresh_folder();
  const std::filesystem::path fallback = folder / "cloud-access-token";
  // A token kept in the file while no keyring answered: the keyring takes over from it.
  std::ofstream(fallback) << "token-from-before\n";
  SecretStore store(fallback);

  testing::internal::CaptureStderr();
  ASSERT_TRUE(store.save("token-of-this-sign-in").ok());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(fallback));
  EXPECT_EQ(store.load(), "token-of-this-sign-in");
  // Another store with another file finds it: it lives in the keyring, not in any file.
  SecretStore elsewhere(folder / "elsewhere");
  EXPECT_EQ(elsewhere.load(), "token-of-this-sign-in");

  store.forget();
  EXPECT_EQ(store.load(), std::nullopt);
  EXPECT_EQ(elsewhere.load(), std::nullopt);
  std::filesystem::remove_all(folder);
}

TEST(NoKeyring, KeepsTheTokenInAFileOnlyItsOwnerReadsAndSaysWhereAndWhy) {
  const std::filesystem::path folder = fresh_folder();
  const std::filesystem::path fallback = folder / "config" / "cloud-access-token";
  SecretStore store(fallback);

  testing::internal::CaptureStderr();
  ASSERT_TRUE(store.save("token-without-keyring").ok());
  ASSERT_TRUE(store.save("token-of-a-later-sign-in").ok());
  const std::string warnings = testing::internal::GetCapturedStderr();

  // One warning, naming the file and how to get a keyring.
  EXPECT_NE(warnings.find(fallback.string()), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("install one that offers the Secret Service"), std::string::npos) << warnings;
  EXPECT_EQ(warnings.find("zellivant:"), warnings.rfind("zellivant:")) << warnings;

  struct stat info {};
  ASSERT_EQ(::stat(fallback.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_EQ(content_of(fallback), "token-of-a-later-sign-in\n");
  EXPECT_EQ(store.load(), "token-of-a-later-sign-in");

  store.forget();
  EXPECT_FALSE(std::filesystem::exists(fallback));
  EXPECT_EQ(store.load(), std::nullopt);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zellivant::host
