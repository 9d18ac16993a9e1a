// The value every command returns to the page: a JSON text on success, an error text on failure.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "store/result.h"

namespace zellivant {

// One complete, valid JSON text.
struct JsonText {
  std::string text;
};

class [[nodiscard]] Outcome : public Result<JsonText> {
 public:
  using Result<JsonText>::Result;
  Outcome(Result<JsonText> result) : Result<JsonText>(std::move(result)) {}  // NOLINT: implicit on purpose

  // A reply value built as JSON.
  static Outcome success(const nlohmann::json& value) { return JsonText{value.dump()}; }
  static Outcome success(std::nullptr_t) { return JsonText{"null"}; }
  // Text is not JSON: say which is meant, a JSON string value or ready JSON text.
  static Outcome success(const std::string&) = delete;
  static Outcome success(const char*) = delete;
  // A reply value that is already JSON text (written by a streaming writer for large row sets).
  static Outcome success_text(std::string json) { return JsonText{std::move(json)}; }
  // `text` is shown to the user as it stands.
  static Outcome failure(std::string text) { return Failure{std::move(text)}; }
  // A failure from below, with its text as it stands.
  static Outcome failure(const Failure& failure) { return Failure{failure.text, failure.code}; }

  // Valid only when ok().
  const std::string& json() const { return value().text; }
};

}  // namespace zellivant
