/*
 * Hands the text on to the parser of the enclosing namespace.
 */
#include "time_option.h"

#include "text/iso_time.h"

namespace kelvaro::cli {

std::optional<LocalTime> parseLocalTime(std::string_view text) {
    // Without the qualifier this function would call itself.
    return kelvaro::parseLocalTime(text);
}

}  // namespace kelvaro::cli
