// The times given on the command line: the local time of --time, YYYY-MM-DDTHH:MM:SS, and the
// moments of --at, --from and --to, ISO 8601 with or without an offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/local_time.h"

namespace kelvaro::cli {

// Nothing when the text is not a valid date and time of that form.
std::optional<LocalTime> parseLocalTime(std::string_view text);

// The moment of an option's value: with its offset ("+02:00", "+0200" or "Z"), or without one,
// in the machine's zone. Throws std::invalid_argument when it is no such time, or a local time
// that the zone's clock skipped or showed twice: the message says so, with the moments it could
// be, and how to give one.
std::int64_t momentOption(const std::string& option, const std::string& value);

}  // namespace kelvaro::cli
