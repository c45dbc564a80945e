#include "views/limit_events.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/iso_time.h"
#include "views/span_statistics.h"

namespace kelvaro {

namespace {

// A limit in the column's steps: a value beyond it in steps is beyond it in the unit. A low limit
// of 207.05 V keeps 207.1 V within and 207.0 V below.
std::int64_t lowSteps(const std::optional<double>& low, std::size_t column) {
    if (!low) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(std::ceil(*low * stepsPerUnit(column) - 1e-9));
}

std::int64_t highSteps(const std::optional<double>& high, std::size_t column) {
    if (!high) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(std::floor(*high * stepsPerUnit(column) + 1e-9));
}

}  // namespace

LimitEvents limitEvents(const ReadingsStore& store, const QuantityLimits& limits,
                        std::size_t kept) {
    LimitEvents found;
    // The newest kept: a heap whose top is the earliest start.
    std::vector<LimitEvent> events;
    const auto later = [](const LimitEvent& a, const LimitEvent& b) { return a.start > b.start; };
    for (std::size_t column = 0; column < readingColumns; ++column) {
        if (!limits[column].any()) {
            continue;
        }
        const std::int64_t low = lowSteps(limits[column].low, column);
        const std::int64_t high = highSteps(limits[column].high, column);
        for (std::size_t line = 0; line < 3; ++line) {
            const std::size_t series = seriesIndex({line, column});
            std::optional<LimitEvent> open;
            std::int64_t extreme = 0;
            const auto close = [&] {
                if (open) {
                    open->extreme = inUnit(extreme, column);
                    ++found.total;
                    events.push_back(*open);
                    std::push_heap(events.begin(), events.end(), later);
                    if (events.size() > kept) {
                        std::pop_heap(events.begin(), events.end(), later);
                        events.pop_back();
                    }
                    open.reset();
                }
            };
            store.scanOutside(
                series, low, high,
                [&](std::int64_t time, std::int64_t value) {
                    const bool above = value > high;
                    if (!above && value >= low) {
                        close();
                        return;
                    }
                    if (open && open->above != above) {
                        close();
                    }
                    if (!open) {
                        open = LimitEvent{series, above, time, time, 0};
                        extreme = value;
                    }
                    open->end = time;
                    extreme = above ? std::max(extreme, value) : std::min(extreme, value);
                },
                close);
            close();
        }
    }
    std::sort(events.begin(), events.end(), [](const LimitEvent& a, const LimitEvent& b) {
        return a.start != b.start ? a.start < b.start : a.series < b.series;
    });
    found.newest = std::move(events);
    return found;
}

std::string eventText(const LimitEvent& event) {
    const std::size_t column = event.series % readingColumns;
    const std::string unit(readingColumnsInfo[column].unit);
    return std::string(readingLineNames[event.series / readingColumns]) + " " +
           std::string(readingColumnsInfo[column].name) +
           (event.above ? " above its high limit" : " below its low limit") + " from " +
           dateTimeText(event.start) + " to " +
           clockText(localTimeOf(static_cast<std::time_t>(event.end))) + " (" +
           durationText(event.end - event.start) + "), " + (event.above ? "up to " : "down to ") +
           readingValueText(event.extreme, column) + " " + unit;
}

}  // namespace kelvaro
