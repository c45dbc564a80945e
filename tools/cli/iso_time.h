// A moment as local time in ISO 8601 with the offset from UTC: 2024-05-02T14:03:07+02:00.
#pragma once

#include <ctime>
#include <string>

namespace kelvaro::cli {

std::string isoLocalTime(std::time_t moment);

}  // namespace kelvaro::cli
