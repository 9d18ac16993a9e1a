// A minimal streaming JSON writer for result rows: it appends straight to a string, without building a
// document first, because large selects spend most of their time here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zellivant::store {

class JsonWriter {
 public:
  // Appends to `*out`, which must outlive the writer. The caller keeps the calls well nested
  // (a key before each object member, matching begin/end); the writer places the commas and colons.
  explicit JsonWriter(std::string* out) : out_(out) {}

  void begin_array();
  void end_array();
  void begin_object();
  void end_object();
  // The name of the next object member.
  void key(std::string_view name);

  void null();
  void boolean(bool value);
  void integer(int64_t value);
  // Shortest text that reads back as the same double; NaN and infinities, which JSON lacks, become null.
  void number(double value);
  // Escapes quotes, backslashes and control characters; bytes that are not valid UTF-8 become U+FFFD.
  void string(std::string_view value);

 private:
  void before_value();
  void write_string(std::string_view value);

  std::string* out_;
  // One entry per open array or object: whether it already holds an element.
  std::vector<bool> has_element_;
  bool after_key_ = false;
};

}  // namespace zellivant::store
