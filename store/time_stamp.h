// The one form every time this system stores or sends takes: ISO 8601 UTC with milliseconds
// ("2026-03-01T09:30:00.250Z"), so that texts sort as times, on the desktop and in the cloud service alike.
#pragma once

#include <cstdint>
#include <string>

namespace zellivant::store {

// Milliseconds since the Unix epoch, by the system clock.
int64_t unix_ms_now();

// `unix_ms` in the form above.
std::string iso_time(int64_t unix_ms);

// The current time in the form above.
inline std::string iso_now() { return iso_time(unix_ms_now()); }

}  // namespace zellivant::store
