/*
 * Reads the system clock in milliseconds and writes such a count as fixed-width UTC text.
 */
#include "store/time_stamp.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zellivant::store {

int64_t unix_ms_now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string iso_time(int64_t unix_ms) {
  // 1500 splits into 1 second and a remainder of 500, giving "1970-01-01T00:00:01.500Z".
  const time_t seconds = static_cast<time_t>(unix_ms / 1000);
  struct tm parts;
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(unix_ms % 1000));
  return text;
}

}  // namespace zellivant::store
