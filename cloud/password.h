// Account passwords of the cloud service, kept in the same self-describing form as the desktop's local
// password (`pbkdf2-sha256$<iterations>$<salt>$<hash>`, salt and hash in base64), so one rule serves both.
#pragma once

#include <string>

namespace zellivant::cloud {

inline constexpr unsigned kPasswordIterations = 600'000;

// The storable hash of `password` with a fresh random salt.
std::string hash_password(const std::string& password, unsigned iterations = kPasswordIterations);

// True when `password` is the one `stored` was made from; false for any text not in the stored form.
bool verify_password(const std::string& password, const std::string& stored);

}  // namespace zellivant::cloud
