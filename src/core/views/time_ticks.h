// The time axis of the Trends screen: ticks at round local times, as few as one per 100 pixels,
// with labels that say the time of day and, at the first tick and at each midnight, the date.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro {

// 1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min; 1, 2, 3, 6, 12 h; 1, 2, 7 days.
inline constexpr std::array<std::int64_t, 20> timeTickSteps = {
    1,   2,    5,    10,   15,    30,    60,    120,   300,    600,
    900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800};

// The smallest step s of the ladder with (to - from) / s <= width / 100; the largest when none is.
std::int64_t timeTickStep(std::int64_t from, std::int64_t to, std::size_t width);

struct TimeTick {
    std::int64_t time = 0;  // seconds since 1970
    // "14:05:30" for steps under a minute, "14:05" under a day, "2026-12-17" for whole days; the
    // first tick and those at midnight add the date on a line of its own: "00:00\n2026-12-18".
    std::string label;
    bool operator==(const TimeTick&) const = default;
};

// Every round local time of the step from from (included) to to (excluded), in the machine's
// time zone. A time of day that a daylight-saving change skips has no tick; one it repeats has
// two, an hour apart.
std::vector<TimeTick> timeTicks(std::int64_t from, std::int64_t to, std::size_t width);

}  // namespace kelvaro
