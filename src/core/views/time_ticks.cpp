#include "views/time_ticks.h"

#include <algorithm>
#include <cstdio>

#include "text/civil_date.h"
#include "text/local_time.h"
#include "text/zone_moments.h"
#include "views/two_way_times.h"

namespace kelvaro {

namespace {

constexpr std::int64_t hour = 3600;
constexpr std::int64_t day = 86400;
// About 95 million years either side of 1970: far beyond any recording (they write years of
// four digits), near enough for a year to be an int and a local time not to overflow.
constexpr std::int64_t tickedLimit = 3'000'000'000'000'000;

long double shortestSeconds(const TimeTickStep& step) {
    if (step.seconds > 0) {
        return static_cast<long double>(step.seconds);
    }
    if (step.months < 12) {
        return (step.months == 1 ? 28.0L : 90.0L) * day;
    }
    return static_cast<long double>(step.months / 12) * 365.0L * day;
}

// As a real number: the span of the widest int64 range overflows one.
long double spanOf(std::int64_t from, std::int64_t to) {
    return static_cast<long double>(static_cast<std::uint64_t>(to) -
                                    static_cast<std::uint64_t>(from));
}

// Every moment in [from, to) whose local time of day is a multiple of step (a divisor of an
// hour, or an hour), across changes of the zone's offset.
template <typename Emit>
void roundMoments(std::int64_t from, std::int64_t to, std::int64_t step, Emit emit) {
    std::int64_t t = from;
    while (t < to) {
        const std::int64_t offset = utcOffsetAt(t);
        const std::int64_t candidate = (floorDiv(t + offset - 1, step) + 1) * step - offset;
        if (candidate >= to) {
            return;
        }
        if (utcOffsetAt(candidate) != offset) {
            t = offsetChangeAfter(t, candidate);  // on with the offset after the change
            continue;
        }
        emit(candidate, localTimeOf(static_cast<std::time_t>(candidate)));
        t = candidate + 1;
    }
}

// The round clock times of a step over an hour, as the seconds a clock reads since 1970-01-01
// 00:00 (its "wall" seconds), at positions that follow one another by a stride: wall seconds
// for the steps of fixed length (which divide a day, or are days), months since year 0 for the
// others.
class RoundClocks {
  public:
    explicit RoundClocks(const TimeTickStep& step) : step_(step) {}

    std::int64_t stride() const { return step_.seconds > 0 ? step_.seconds : step_.months; }

    // The position of the last round time at or before a wall time.
    std::int64_t atOrBefore(std::int64_t wall) const {
        if (step_.seconds > 0) {
            // Weeks begin on Mondays, 1970-01-05 the first; 2 days on even days since 1970.
            const std::int64_t anchor = step_.seconds == 7 * day ? 4 * day : 0;
            return anchor + floorDiv(wall - anchor, step_.seconds) * step_.seconds;
        }
        const CivilDate date = civilFromDays(floorDiv(wall, day));
        const std::int64_t month = date.year * 12 + (date.month - 1);
        return floorDiv(month, step_.months) * step_.months;
    }

    std::int64_t wallAt(std::int64_t position) const {
        if (step_.seconds > 0) {
            return position;
        }
        const auto month = static_cast<unsigned>(floorMod(position, 12) + 1);
        return daysFromCivil(floorDiv(position, 12), month, 1) * day;
    }

  private:
    TimeTickStep step_;
};

LocalTime clockOf(std::int64_t wall) {
    const CivilDate date = civilFromDays(floorDiv(wall, day));
    const auto ofDay = static_cast<int>(floorMod(wall, day));
    return {static_cast<int>(date.year),
            date.month,
            date.day,
            ofDay / 3600,
            ofDay / 60 % 60,
            ofDay % 60};
}

// Every round clock time of a step over an hour (2 to 12 hours, days, months, years) whose moment
// lies in [from, to): one zone look-up a tick, none for the times between.
template <typename Emit>
void roundClockMoments(std::int64_t from, std::int64_t to, const TimeTickStep& step, Emit emit) {
    // The clock times that moments in [from, to) show: within the offsets about its ends (no zone
    // changes its offset twice in a day).
    const std::int64_t lowest = from + std::min(utcOffsetAt(from), utcOffsetAt(from + day));
    const std::int64_t highest =
        (to - 1) + std::max(utcOffsetAt(to - 1), utcOffsetAt(to - 1 - day));
    const RoundClocks clocks(step);
    const bool dates = step.seconds == 0 || step.seconds >= day;
    for (std::int64_t at = clocks.atOrBefore(lowest); clocks.wallAt(at) <= highest;
         at += clocks.stride()) {
        if (clocks.wallAt(at) < lowest) {
            continue;  // no moment of the span shows it; for a long step, no int holds its year
        }
        const LocalTime clock = clockOf(clocks.wallAt(at));
        const ZoneMoments moments = zoneMomentsOf(clock);
        if (moments.count == 0 && dates && moments.change >= from && moments.change < to) {
            emit(moments.change, clock);  // a day that begins at the change, as its date says
        }
        for (std::size_t i = 0; i < moments.count; ++i) {
            const std::int64_t moment = moments.moment(i);
            if (moment >= from && moment < to) {
                emit(moment, moments.times[i]);
            }
        }
    }
}

std::string dateText(const LocalTime& time) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
    return text;
}

// A time of day in the hour that a change of the offset repeats reads two ways: its offset says
// which.
std::string labelOf(const TimeTickStep& step, std::int64_t moment, const LocalTime& local,
                    bool first) {
    char text[32];
    if (step.months >= 12) {
        std::snprintf(text, sizeof text, "%04d", local.year);
        return text;
    }
    if (step.months > 0) {
        std::snprintf(text, sizeof text, "%04d-%02d", local.year, local.month);
        return text;
    }
    if (step.seconds >= day) {
        return dateText(local);
    }
    if (step.seconds < 60) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.hour, local.minute, local.second);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", local.hour, local.minute);
    }
    std::string label = withOffsetWhenTwoWays(text, moment);
    if (first || (local.hour == 0 && local.minute == 0 && local.second == 0)) {
        label += '\n';
        label += dateText(local);
    }
    return label;
}

}  // namespace

TimeTickStep timeTickStepAt(std::size_t rung) {
    rung = std::min(rung, timeTickRungs - 1);
    if (rung < timeTickSeconds.size()) {
        return {timeTickSeconds[rung], 0};
    }
    rung -= timeTickSeconds.size();
    if (rung < 2) {
        return {0, rung == 0 ? 1 : 3};
    }
    rung -= 2;
    constexpr std::int64_t firstDigits[] = {1, 2, 5};
    std::int64_t years = firstDigits[rung % 3];
    for (std::size_t power = rung / 3; power > 0; --power) {
        years *= 10;
    }
    return {0, years * 12};
}

TimeTickStep timeTickStep(std::int64_t from, std::int64_t to, std::size_t width) {
    const long double span = to > from ? spanOf(from, to) : 0.0L;
    for (std::size_t rung = 0; rung < timeTickRungs; ++rung) {
        const TimeTickStep step = timeTickStepAt(rung);
        if (span * 100 <= static_cast<long double>(width) * shortestSeconds(step)) {
            return step;
        }
    }
    return timeTickStepAt(timeTickRungs - 1);
}

std::vector<TimeTick> timeTicks(std::int64_t from, std::int64_t to, std::size_t width) {
    std::vector<TimeTick> ticks;
    const std::int64_t first = std::max(from, -tickedLimit);
    const std::int64_t end = std::min(to, tickedLimit);
    if (first >= end) {
        return ticks;
    }
    const TimeTickStep step = timeTickStep(from, to, width);
    const long double span = spanOf(from, to);
    const auto add = [&](std::int64_t moment, const LocalTime& local) {
        if (!ticks.empty() &&
            static_cast<long double>(moment - ticks.back().time) * width < 100.0L * span) {
            return;  // a change of the offset brought it within 100 px of the one before
        }
        ticks.push_back({moment, labelOf(step, moment, local, ticks.empty())});
    };
    if (step.seconds > 0 && step.seconds <= hour) {
        roundMoments(first, end, step.seconds, add);
    } else {
        roundClockMoments(first, end, step, add);
    }
    return ticks;
}

}  // namespace kelvaro
