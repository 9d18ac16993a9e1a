// How every fallible operation answers, inside the host and the store as at the page's boundary: a value,
// or the reason it failed as a text for people. Nothing throws across a module boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace zellivant {

// Why an operation failed: `text` as the user may read it, and the SQLite result code when the database
// gave one (0 otherwise), so that callers can tell a locked file from a damaged one.
struct Failure {
  std::string text;
  int code = 0;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT
  static Result failure(std::string text, int code = 0) { return Failure{std::move(text), code}; }

  bool ok() const { return state_.index() == 0; }
  // Valid only when ok().
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  // Valid only when !ok().
  const Failure& failure() const { return std::get<1>(state_); }
  const std::string& error() const { return failure().text; }

 private:
  std::variant<T, Failure> state_;
};

// A Result that carries no value.
class [[nodiscard]] Status {
 public:
  static Status success() { return Status(); }
  static Status failure(std::string text, int code = 0) { return Status(Failure{std::move(text), code}); }
  Status(Failure failure) : failed_(true), failure_(std::move(failure)) {}  // NOLINT: implicit on purpose

  bool ok() const { return !failed_; }
  // Valid only when !ok().
  const Failure& failure() const { return failure_; }
  const std::string& error() const { return failure_.text; }

 private:
  Status() = default;
  bool failed_ = false;
  Failure failure_;
};

}  // namespace zellivant
