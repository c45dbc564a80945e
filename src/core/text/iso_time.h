// ISO 8601 local time with its offset to UTC, as the JSON lines and the readings CSV write it,
// and the time of day as the screens say it.
#pragma once

#include <ctime>
#include <string>

#include "text/local_time.h"

namespace kelvaro {

// "2024-05-02T14:03:07+02:00"
std::string isoLocalTime(const LocalTime& time);
std::string isoLocalTime(std::time_t moment);

// "14:03:07"
std::string clockText(const LocalTime& time);

}  // namespace kelvaro
