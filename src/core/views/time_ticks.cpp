/*
 * Places ticks on a time axis at moments that are round on the local clock, and labels them.
 * timeTicks lets timeTickStep pick a spacing, then roundMoments walks the span and emits the round
 * moments in rising order; steps above an hour walk hour by hour and keep the hours that fit.
 * Local time is reached by adding the zone's offset, which is looked up again as the walk goes on
 * because it can change within the span.
 */
#include "views/time_ticks.h"

#include <cstdio>

#include "text/local_time.h"

namespace kelvaro {

std::int64_t timeTickStep(std::int64_t from, std::int64_t to, std::size_t width) {
    const std::int64_t span = to - from;
    for (const std::int64_t step : timeTickSteps) {
        // Cross-multiplied to stay in whole numbers: 3600 s over 800 pixels needs 360000 <= 800 *
        // step, so at least 450, and 600 is taken.
        if (span * 100 <= static_cast<std::int64_t>(width) * step) {
            return step;
        }
    }
    return timeTickSteps.back();
}

namespace {

constexpr std::int64_t hour = 3600;
constexpr std::int64_t day = 86400;

std::int64_t offsetAt(std::int64_t moment) {
    return std::int64_t{localTimeOf(static_cast<std::time_t>(moment)).utcOffsetMinutes} * 60;
}

// Rounds towards minus infinity, where / rounds towards zero: -1 by 86400 gives -1, not 0, so a
// moment before 1970 falls on the right day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The first moment after low whose offset differs from low's, given that high's does.
std::int64_t offsetChange(std::int64_t low, std::int64_t high) {
    const std::int64_t offset = offsetAt(low);
    // low keeps the old offset and high a different one, so halving ends with high right at the
    // change.
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (offsetAt(middle) == offset ? low : high) = middle;
    }
    return high;
}

// Every moment in [from, to) whose local time of day is a multiple of step (a divisor of an
// hour, or an hour), across changes of the zone's offset.
template <typename Emit>
void roundMoments(std::int64_t from, std::int64_t to, std::int64_t step, Emit emit) {
    std::int64_t t = from;
    while (t < to) {
        const std::int64_t offset = offsetAt(t);
        // The first local multiple of step at or after t; the -1 lets t itself count. With step
        // and offset both 3600, t = 3600 gives (7199 / 3600 + 1) * 3600 - 3600 = 3600.
        const std::int64_t candidate = (floorDiv(t + offset - 1, step) + 1) * step - offset;
        if (candidate >= to) {
            return;
        }
        if (offsetAt(candidate) != offset) {
            t = offsetChange(t, candidate);  // on with the offset after the change
            continue;
        }
        emit(candidate);
        t = candidate + 1;
    }
}

std::string dateText(const LocalTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
    return text;
}

// Days since 1970-01-01 of the local date (1970-01-01 was a Thursday).
std::int64_t localDayNumber(std::int64_t moment) {
    return floorDiv(moment + offsetAt(moment), day);
}

}  // namespace

std::vector<TimeTick> timeTicks(std::int64_t from, std::int64_t to, std::size_t width) {
    const std::int64_t step = timeTickStep(from, to, width);
    std::vector<TimeTick> ticks;
    const auto add = [&](std::int64_t moment) {
        const LocalTime local = localTimeOf(static_cast<std::time_t>(moment));
        const bool midnight = local.hour == 0 && local.minute == 0 && local.second == 0;
        std::string label;
        if (step >= day) {
            label = dateText(local);
        } else {
            char clock[16];
            if (step < 60) {
                std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.hour, local.minute,
                              local.second);
            } else {
                std::snprintf(clock, sizeof clock, "%02d:%02d", local.hour, local.minute);
            }
            label = clock;
            if (ticks.empty() || midnight) {
                label += '\n';
                label += dateText(local);
            }
        }
        ticks.push_back({moment, std::move(label)});
    };
    if (step <= hour) {
        roundMoments(from, to, step, add);
        return ticks;
    }
    // A local day can last 23 or 25 hours, so adding a fixed 86400 s would miss midnight after a
    // change; the local hours are tested one by one instead.
    roundMoments(from, to, hour, [&](std::int64_t moment) {
        const LocalTime local = localTimeOf(static_cast<std::time_t>(moment));
        if (step < day) {
            if (local.hour % (step / hour) == 0) {
                add(moment);
            }
            return;
        }
        const std::int64_t days = localDayNumber(moment);
        // Tied to even day numbers rather than to the first tick, so the same dates keep their
        // ticks when the span moves.
        const bool everyOther = step == 2 * day && days % 2 != 0;
        // Monday 1970-01-05 is day 4, and (4 + 3) % 7 is 0.
        const bool notMonday = step == 7 * day && (days + 3) % 7 != 0;
        if (local.hour == 0 && !everyOther && !notMonday) {
            add(moment);
        }
    });
    return ticks;
}

}  // namespace kelvaro
