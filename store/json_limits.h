// Limits a JSON text from outside (a synchronisation reply, a request to the cloud service) must keep
// before it is parsed: a parsed value is copied and destroyed recursively, so a text nested thousands of
// levels deep would overflow the stack, and a huge one would exhaust memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/result.h"

namespace zellivant::store {

struct JsonLimits {
  size_t max_bytes = 64u << 20;
  size_t max_depth = 64;
  // The longest string (key or value) in raw bytes, escapes counted as written; 0 leaves it unchecked.
  size_t max_string_bytes = 0;
};

// Checks `text` against `limits` in one pass without parsing it. The failure names the limit in English
// ("nested deeper than 64 levels"), for callers to put in their own sentence. A text that passes may still
// be invalid JSON: the parser says so afterwards.
Status check_json_limits(std::string_view text, const JsonLimits& limits);

}  // namespace zellivant::store
