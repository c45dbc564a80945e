/*
 * Finds the moments by trial. The wall time is read as if it were UTC, the zone's offsets a day
 * before and a day after are each subtracted, and a candidate stays only if the zone really has
 * that offset at that moment. When none stays, the time was skipped and a binary search finds the
 * change.
 */
#include "text/zone_moments.h"

#include <ctime>
#include <utility>

namespace kelvaro {

namespace {

constexpr std::int64_t day = 86400;

}  // namespace

std::int64_t utcOffsetAt(std::int64_t moment) {
    return std::int64_t{localTimeOf(static_cast<std::time_t>(moment)).utcOffsetMinutes} * 60;
}

std::int64_t offsetChangeAfter(std::int64_t low, std::int64_t high) {
    const std::int64_t offset = utcOffsetAt(low);
    // low keeps the first offset and high a different one, so one second apart, high is where the
    // new offset begins.
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (utcOffsetAt(middle) == offset ? low : high) = middle;
    }
    return high;
}

ZoneMoments zoneMomentsOf(const LocalTime& clock) {
    LocalTime wall = clock;
    wall.utcOffsetMinutes = 0;
    const std::int64_t seconds = unixSeconds(wall);
    // Offsets are under a day: the moments that show the clock lie within a day of it.
    const std::int64_t offsets[] = {utcOffsetAt(seconds - day), utcOffsetAt(seconds + day)};
    ZoneMoments found;
    for (const std::int64_t offset : offsets) {
        const std::int64_t moment = seconds - offset;
        // With equal offsets on both days, the second candidate repeats the first and is dropped.
        if (utcOffsetAt(moment) != offset || (found.count == 1 && found.moment(0) == moment)) {
            continue;
        }
        LocalTime time = wall;
        time.utcOffsetMinutes = static_cast<int>(offset / 60);
        found.times[found.count++] = time;
    }
    if (found.count == 2 && found.moment(1) < found.moment(0)) {
        std::swap(found.times[0], found.times[1]);
    }
    if (found.count == 0) {
        found.change = offsetChangeAfter(seconds - day, seconds + day);
        found.offsetBefore = static_cast<int>(offsets[0] / 60);
        found.offsetAfter = static_cast<int>(offsets[1] / 60);
    }
    return found;
}

}  // namespace kelvaro
