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

// A failure the page words itself: `code` names what happened, `text` is the technical detail underneath
// (the database's or a peer's own words; may be empty), `detail` holds what else the page's sentence
// needs. It crosses the bridge as the JSON text {"code", "text", ...detail}.
inline Failure coded_failure(const std::string& code, const std::string& text,
                             nlohmann::json detail = nlohmann::json::object()) {
  detail["code"] = code;
  detail["text"] = text;
  // A peer's words may be any bytes: what is not UTF-8 is replaced rather than lost with the failure.
  return Failure{detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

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
