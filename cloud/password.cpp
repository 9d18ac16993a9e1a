/*
 * Turns a password into one line of storable text and checks a password against such a line.
 * Hashing draws a new salt, derives a PBKDF2 key and joins scheme, count, salt and key with `$`.
 * Checking splits the text, refuses malformed parts before any costly work, derives again with the
 * stored salt and count, and compares the keys. No state is kept between calls.
 */
#include "cloud/password.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <sys/random.h>

#include <glib.h>
#include <nettle/pbkdf2.h>

namespace zellivant::cloud {
namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
// The full output of SHA-256, so PBKDF2 computes a single block.
constexpr size_t kHashBytes = 32;
// Verifying a stored hash runs its own count; a forged count must not tie the service up for minutes.
constexpr unsigned long kMostIterations = 10'000'000;

std::vector<uint8_t> derive(const std::string& password, const std::vector<uint8_t>& salt,
                            unsigned iterations) {
  std::vector<uint8_t> hash(kHashBytes);
  pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), iterations,
                     salt.size(), salt.data(), hash.size(), hash.data());
  return hash;
}

std::string base64(const std::vector<uint8_t>& bytes) {
  gchar* text = g_base64_encode(bytes.data(), bytes.size());
  std::string out(text);
  g_free(text);
  return out;
}

// Tests length and alphabet before decoding, as GLib's decoder skips characters it does not know
// instead of failing.
bool is_base64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return false;
  for (char c : text) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '/' && c != '=') return false;
  }
  return true;
}

std::vector<uint8_t> unbase64(const std::string& text) {
  gsize size = 0;
  guchar* data = g_base64_decode(text.c_str(), &size);
  std::vector<uint8_t> bytes(data, data + size);
  g_free(data);
  return bytes;
}

}  // namespace

std::string hash_password(const std::string& password, unsigned iterations) {
  std::vector<uint8_t> salt(kSaltBytes);
  // A short read counts as failure too, since the rest of the salt would stay zero.
  if (getrandom(salt.data(), salt.size(), 0) != static_cast<ssize_t>(salt.size())) {
    throw std::runtime_error("no random source");
  }
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + base64(salt) + "$" +
         base64(derive(password, salt, iterations));
}

bool verify_password(const std::string& password, const std::string& stored) {
  gchar** parts = g_strsplit(stored.c_str(), "$", 0);
  const bool shaped = g_strv_length(parts) == 4 && std::string(parts[0]) == kScheme;
  std::string count = shaped ? parts[1] : "", salt = shaped ? parts[2] : "",
              expected = shaped ? parts[3] : "";
  g_strfreev(parts);
  // Eight digits are enough for the limit of 10000000 and keep `stoul` below from overflowing and
  // throwing.
  if (!shaped || count.empty() || count.size() > 8 || !is_base64(salt) || !is_base64(expected)) return false;
  for (char c : count) {
    if (!g_ascii_isdigit(c)) return false;
  }
  const unsigned long iterations = std::stoul(count);
  if (iterations < 1 || iterations > kMostIterations) return false;
  const std::vector<uint8_t> actual = derive(password, unbase64(salt), static_cast<unsigned>(iterations));
  const std::vector<uint8_t> wanted = unbase64(expected);
  // Compare every byte whatever the first difference, so the time taken says nothing about the hash.
  unsigned difference = actual.size() ^ wanted.size();
  // Unequal sizes have already set bits in `difference`, so reading missing bytes as zero cannot
  // turn a shorter hash into a match.
  for (size_t i = 0; i < actual.size(); ++i) difference |= actual[i] ^ (i < wanted.size() ? wanted[i] : 0);
  return difference == 0;
}

}  // namespace zellivant::cloud
