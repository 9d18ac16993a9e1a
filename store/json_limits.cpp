/*
 * Follows only quotes, backslashes and brackets through the raw bytes of a JSON text, and stops at
 * the first limit exceeded. Limits are inclusive: a text of exactly max_bytes passes.
 */
#include "store/json_limits.h"

namespace zellivant::store {
namespace {

// A unit is used only when it divides evenly, so the text stays exact: 64u << 20 gives "64 MB",
// 1536 gives "1536 bytes".
std::string size_text(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

Status check_json_limits(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.max_bytes) {
    return Status::failure("larger than " + size_text(limits.max_bytes));
  }
  size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  size_t string_bytes = 0;
  for (const char c : text) {
    if (in_string) {
      // The byte after a backslash cannot end the string, so an escaped quote keeps the scan
      // inside it and brackets there stay uncounted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
        continue;
      }
      if (limits.max_string_bytes != 0 && ++string_bytes > limits.max_string_bytes) {
        return Status::failure("a text longer than " + size_text(limits.max_string_bytes));
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        string_bytes = 0;
        break;
      case '[':
      case '{':
        if (++depth > limits.max_depth) {
          return Status::failure("nested deeper than " + std::to_string(limits.max_depth) + " levels");
        }
        break;
      case ']':
      case '}':
        // Stray closers are left to the parser; without the test the unsigned depth would wrap.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return Status::success();
}

}  // namespace zellivant::store
