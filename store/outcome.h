// The value every command returns: a JSON text on success, an error text on failure.
// Errors cross every module boundary as this value; nothing throws across it.
#pragma once

#include <string>
#include <utility>

namespace zellivant {

class Outcome {
 public:
  // `json` must be one complete, valid JSON text (the reply value).
  static Outcome success(std::string json) { return Outcome(true, std::move(json)); }
  // `text` is shown to the user as it stands.
  static Outcome failure(std::string text) { return Outcome(false, std::move(text)); }

  bool ok() const { return ok_; }
  // Valid only when ok().
  const std::string& json() const { return payload_; }
  // Valid only when !ok().
  const std::string& error() const { return payload_; }

 private:
  Outcome(bool ok, std::string payload) : ok_(ok), payload_(std::move(payload)) {}
  bool ok_;
  std::string payload_;
};

}  // namespace zellivant
