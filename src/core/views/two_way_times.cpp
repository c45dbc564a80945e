/*
 * Counts the moments that share a local time, and adds the offset to a text only when there are
 * two.
 */
#include "views/two_way_times.h"

#include <cstdio>
#include <cstdlib>

#include "text/local_time.h"
#include "text/zone_moments.h"

namespace kelvaro {

bool readsTwoWays(std::int64_t moment) {
    return zoneMomentsOf(localTimeOf(static_cast<std::time_t>(moment))).count == 2;
}

std::string offsetText(std::int64_t moment) {
    const std::int64_t minutes = utcOffsetAt(moment) / 60;
    char text[16];
    // The sign is written apart from the hours: at -30 minutes the hours are 0 and would lose it,
    // where "-00:30" keeps it.
    std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                  static_cast<int>(std::llabs(minutes) / 60),
                  static_cast<int>(std::llabs(minutes) % 60));
    return text;
}

std::string withOffsetWhenTwoWays(std::string text, std::int64_t moment) {
    if (readsTwoWays(moment)) {
        text += ' ';
        text += offsetText(moment);
    }
    return text;
}

}  // namespace kelvaro
