/*
 * Streams JSON into the caller's string, placing separators from a small state: a stack with one
 * flag per open container, and a flag that is set between a key and its value. Keys and values
 * alike go through before_value(), which writes the comma this state calls for, and both keys and
 * strings are escaped by write_string(). The end calls pop the stack, so each needs a begin that
 * is still open.
 */
#include "store/json_writer.h"

#include <charconv>
#include <cmath>

namespace zellivant::store {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence starting at `s[i]` (lead byte >= 0x80), or 0 when it is not one:
// stray continuation bytes, overlong forms, surrogates, code points above U+10FFFF, truncated sequences.
size_t utf8_sequence_length(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Four leads narrow the second byte: E0 80 and F0 80 would be overlong, ED A0 a surrogate, F4
    // 90 above U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the reads below, which index up to i + length - 1.
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

void JsonWriter::before_value() {
  // The key has already written any comma and marked the object as non-empty, so its value adds
  // neither.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // At the top level the stack is empty and nothing is separated. In an array, the first value
  // finds false and sets it; the second finds true and writes the comma.
  if (!has_element_.empty()) {
    if (has_element_.back()) out_->push_back(',');
    has_element_.back() = true;
  }
}

void JsonWriter::begin_array() {
  before_value();
  out_->push_back('[');
  has_element_.push_back(false);
}

void JsonWriter::end_array() {
  out_->push_back(']');
  has_element_.pop_back();
}

void JsonWriter::begin_object() {
  before_value();
  out_->push_back('{');
  has_element_.push_back(false);
}

void JsonWriter::end_object() {
  out_->push_back('}');
  has_element_.pop_back();
}

void JsonWriter::key(std::string_view name) {
  before_value();
  write_string(name);
  out_->push_back(':');
  after_key_ = true;
}

void JsonWriter::null() {
  before_value();
  out_->append("null");
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_->append(value ? "true" : "false");
}

void JsonWriter::integer(int64_t value) {
  before_value();
  // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator, so
  // result.ptr marks the end.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_->append(buffer, result.ptr);
}

void JsonWriter::number(double value) {
  // Tested before before_value(), because null() calls that itself; after a key, a second call
  // would put a comma before the value.
  if (!std::isfinite(value)) {
    null();
    return;
  }
  before_value();
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_->append(buffer, result.ptr);
}

void JsonWriter::string(std::string_view value) {
  before_value();
  write_string(value);
}

void JsonWriter::write_string(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_->push_back('"');
  size_t run_start = 0;  // start of the bytes not yet copied; plain runs are appended in one go
  size_t i = 0;
  while (i < value.size()) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      if (const size_t length = utf8_sequence_length(value, i); length != 0) {
        i += length;
        continue;
      }
    }
    // Copies the pending run up to, but not including, the byte at i, which is replaced below.
    out_->append(value.data() + run_start, i - run_start);
    switch (c) {
      case '"':
        out_->append("\\\"");
        break;
      case '\\':
        out_->append("\\\\");
        break;
      case '\b':
        out_->append("\\b");
        break;
      case '\f':
        out_->append("\\f");
        break;
      case '\n':
        out_->append("\\n");
        break;
      case '\r':
        out_->append("\\r");
        break;
      case '\t':
        out_->append("\\t");
        break;
      default:
        if (c < 0x20) {
          // The two hex digits are the byte's halves: 0x1F ends in 1 and f.
          const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
          out_->append(escape, sizeof escape);
        } else {
          out_->append(kReplacementCharacter);  // one replacement per invalid byte
        }
    }
    // One byte is consumed even after a bad sequence: a truncated E2 82 gives two replacements,
    // since 82 is then judged alone as a stray byte.
    ++i;
    run_start = i;
  }
  out_->append(value.data() + run_start, value.size() - run_start);
  out_->push_back('"');
}

}  // namespace zellivant::store
