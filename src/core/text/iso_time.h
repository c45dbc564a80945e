// ISO 8601 local time with its offset to UTC, as the JSON lines and the readings CSV write it,
// and the time of day as the screens say it.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "text/local_time.h"

namespace kelvaro {

// "2024-05-02T14:03:07+02:00"
std::string isoLocalTime(const LocalTime& time);
std::string isoLocalTime(std::time_t moment);

// "14:03:07"
std::string clockText(const LocalTime& time);

// "2024-05-02T14:03:07", a valid date and time of that form; nothing otherwise.
std::optional<LocalTime> parseLocalTime(std::string_view text);

// The moment of an ISO 8601 time with its offset ("+02:00", "+0200" or "Z"), or without one,
// in the machine's zone; nothing when the text is not such a time.
std::optional<std::int64_t> parseIsoMoment(std::string_view text);

}  // namespace kelvaro
