// The time axis of the Trends screen: ticks at round local times, never two within 100 pixels,
// with labels that say the time of day and, at the first tick and at each midnight, the date; or
// the date, the month or the year, for spans from days to millennia.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro {

// A step of the axis: of a fixed length, or so many months of the calendar.
struct TimeTickStep {
    std::int64_t seconds = 0;  // 1 s to 7 days, or 0
    std::int64_t months = 0;   // when seconds is 0: 1, 3, or 12 times 1, 2, 5, 10, 20, 50...
    bool operator==(const TimeTickStep&) const = default;
};

// 1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min; 1, 2, 3, 6, 12 h; 1, 2, 7 days.
inline constexpr std::array<std::int64_t, 20> timeTickSeconds = {
    1,   2,    5,    10,   15,    30,    60,    120,   300,    600,
    900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800};

// The steps of fixed length, then a month, a quarter, a year, 2, 5, 10, 20, 50... years, up to
// 5 × 10^15 years: more than any span of seconds an int64 holds, on a single pixel.
inline constexpr std::size_t timeTickRungs = timeTickSeconds.size() + 2 + 3 * 16;
TimeTickStep timeTickStepAt(std::size_t rung);

// The smallest step of the ladder that is 100 px long or more on the axis, its shortest taken: a
// month 28 days, a quarter 90, N years N × 365 days. The largest when none is.
TimeTickStep timeTickStep(std::int64_t from, std::int64_t to, std::size_t width);

struct TimeTick {
    std::int64_t time = 0;  // seconds since 1970
    // "14:05:30" for steps under a minute, "14:05" under a day, the first tick and those at
    // midnight with the date on a line of its own ("00:00\n2026-12-18"); in the hour that a
    // change of the offset repeats, with the offset ("02:00 +02:00", then "02:00 +01:00");
    // "2026-12-17" for whole days, "2027-04" for months and quarters, "2030" for years.
    std::string label;
    bool operator==(const TimeTick&) const = default;
};

// The round local times of the step from from (included) to to (excluded), in the machine's time
// zone, calendar-aligned (months on their first day, quarters in January, April, July and
// October, years on multiples of the step), as many as the width has room for whatever the span.
// A time of day that a daylight-saving change skips has no tick (a day that begins with the
// change has its tick there); one it repeats has two, unless the second falls within 100 px of
// the first, as a tick does that a change brings that close to the one before: it is left out.
// Moments more than 95 million years from 1970 have none: their years are no int.
std::vector<TimeTick> timeTicks(std::int64_t from, std::int64_t to, std::size_t width);

}  // namespace kelvaro
