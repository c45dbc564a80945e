// The local time given on the command line as YYYY-MM-DDTHH:MM:SS.
#pragma once

#include <optional>
#include <string_view>

#include "text/local_time.h"

namespace kelvaro::cli {

// Nothing when the text is not a valid date and time of that form.
std::optional<LocalTime> parseLocalTime(std::string_view text);

}  // namespace kelvaro::cli
