/*
 * Folds readings into excursions beyond limits, working in the store's integer steps. For a
 * watched series at most one event is open at a time: a reading beyond a bound opens or extends
 * it, and one within, or beyond the other bound, closes it into a heap of limited size. The first
 * catchUp has the store pick out the readings beyond the bounds; later ones go on from the count
 * already seen. events() joins closed and open events into one sorted list, which eventsChange can
 * compare with an earlier one.
 */
#include "views/limit_events.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "text/iso_time.h"
#include "text/number_text.h"
#include "views/span_statistics.h"
#include "views/trends_charts.h"
#include "views/two_way_times.h"

namespace kelvaro {

namespace {

// A limit in the column's steps: a value beyond it in steps is beyond it in the unit. A low limit
// of 207.05 V keeps 207.1 V within and 207.0 V below.
std::int64_t lowSteps(const std::optional<double>& low, std::size_t column) {
    // With no low limit the bound is the smallest integer, so that no value compares below it and
    // take needs no special case.
    if (!low) {
        return std::numeric_limits<std::int64_t>::min();
    }
    // At 10 steps a volt, 207.05 V gives 2070.5 and rounds up to 2071, the lowest step still
    // within. The 1e-9 absorbs the error of the multiplication: a product a hair above a whole
    // step would otherwise round up to the next one and shut out a value equal to the limit.
    return static_cast<std::int64_t>(std::ceil(*low * stepsPerUnit(column) - 1e-9));
}

std::int64_t highSteps(const std::optional<double>& high, std::size_t column) {
    if (!high) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // The mirror of lowSteps: 252.95 V at 10 steps a volt gives 2529.5 and rounds down to 2529, so
    // 253.0 V counts as above. Here 1e-9 is added, for a product that falls a hair short of a
    // whole step.
    return static_cast<std::int64_t>(std::floor(*high * stepsPerUnit(column) + 1e-9));
}

// Events that start in the same second are ordered by series, which keeps the list's order the
// same from one call to the next.
bool startsEarlier(const LimitEvent& a, const LimitEvent& b) {
    return a.start != b.start ? a.start < b.start : a.series < b.series;
}

// The standard heap functions put the element that compares greatest on top; with the comparison
// turned round, that is the earliest start, the one to drop first.
bool startsLater(const LimitEvent& a, const LimitEvent& b) {
    return a.start > b.start;
}

}  // namespace

LimitEvents limitEvents(const ReadingsStore& store, const QuantityLimits& limits,
                        std::size_t kept) {
    LimitWatch watch(limits, kept);
    watch.catchUp(store);
    return watch.events();
}

LimitWatch::LimitWatch(const QuantityLimits& limits, std::size_t kept)
    : limits_(limits), kept_(kept) {
    for (std::size_t column = 0; column < readingColumns; ++column) {
        if (!limits[column].any()) {
            continue;
        }
        for (std::size_t line = 0; line < 3; ++line) {
            watched_.push_back({seriesIndex({line, column}), lowSteps(limits[column].low, column),
                                highSteps(limits[column].high, column), std::nullopt, 0});
        }
    }
}

// A value the charts do not draw in the reading's wiring makes no event: the zeros of phases 2
// and 3 in single-phase wiring, the phase voltages and angles a delta device's line voltages
// are turned into.
void LimitWatch::take(Watched& watched, std::int64_t time, std::int64_t value, char wiring) {
    // A wiring that does not draw the curve also ends its open event, rather than leaving it to be
    // extended once the curve is drawn again.
    if (!trendsDraw(wiring, watched.series)) {
        close(watched);
        return;
    }
    const bool above = value > watched.high;
    if (!above && value >= watched.low) {
        close(watched);
        return;
    }
    // A jump from above the high limit straight to below the low one makes two events, since an
    // event has one side.
    if (watched.open && watched.open->above != above) {
        close(watched);
    }
    ++changes_;
    if (!watched.open) {
        // The event's own extreme stays 0 while it is open; the running one is kept beside it in
        // steps and converted when the event is closed or reported.
        watched.open = LimitEvent{watched.series, above, time, time, 0};
        watched.extreme = value;
    }
    watched.open->end = time;
    watched.extreme = above ? std::max(watched.extreme, value) : std::min(watched.extreme, value);
}

void LimitWatch::close(Watched& watched) {
    if (!watched.open) {
        return;
    }
    // Must come before the event is copied into the heap, which holds extremes in the unit.
    watched.open->extreme = inUnit(watched.extreme, watched.series % readingColumns);
    ++total_;
    closed_.push_back(*watched.open);
    std::push_heap(closed_.begin(), closed_.end(), startsLater);
    // The first scan goes series by series, so events do not close in order of start, and the
    // oldest has to be found by the heap. An event older than those kept may be the very one
    // removed. total_ has counted it all the same.
    if (closed_.size() > kept_) {
        std::pop_heap(closed_.begin(), closed_.end(), startsLater);
        closed_.pop_back();
    }
    watched.open.reset();
}

// The whole store by its summaries, skipping every block within the limits; then reading by
// reading, as they come.
void LimitWatch::catchUp(const ReadingsStore& store) {
    // An empty store leaves seen_ at 0, so the whole scan is tried again until there are readings.
    // The second callback closes the open event where the scan reports a break in the readings
    // beyond the bounds, as those within are not handed to take.
    if (seen_ == 0) {
        for (Watched& watched : watched_) {
            store.scanOutside(
                watched.series, watched.low, watched.high,
                [&](std::int64_t time, std::int64_t value, char wiring) {
                    take(watched, time, value, wiring);
                },
                [&] { close(watched); });
        }
        seen_ = store.size();
        return;
    }
    // seen_ moves on only after a reading has been through every watched series. A value that is
    // missing neither extends nor closes an open event.
    for (; seen_ < store.size(); ++seen_) {
        const StoredReading reading = store.at(seen_);
        for (Watched& watched : watched_) {
            if (const auto& value = reading.values[watched.series]) {
                take(watched, reading.time, *value, reading.wiring);
            }
        }
    }
}

std::uint64_t LimitWatch::openCount() const {
    return static_cast<std::uint64_t>(std::count_if(
        watched_.begin(), watched_.end(), [](const Watched& w) { return w.open.has_value(); }));
}

LimitEvents LimitWatch::events() const {
    // closed_ is in heap order, not sorted, hence the sort below. Open events are added as copies,
    // so the watch can go on extending its own.
    LimitEvents found{closed_, total()};
    for (const Watched& watched : watched_) {
        if (watched.open) {
            LimitEvent open = *watched.open;
            open.extreme = inUnit(watched.extreme, watched.series % readingColumns);
            found.newest.push_back(open);
        }
    }
    std::sort(found.newest.begin(), found.newest.end(), startsEarlier);
    if (found.newest.size() > kept_) {
        // Up to kept_ closed events plus the open ones can exceed kept_; the list is sorted by
        // start, so the surplus is cut from the front. The total still counts them.
        found.newest.erase(found.newest.begin(),
                           found.newest.end() - static_cast<std::ptrdiff_t>(kept_));
    }
    return found;
}

std::pair<std::size_t, Limits> parseLimitText(const std::string& text) {
    const std::size_t equals = text.find('=');
    // In "voltage_V=207:253" the equals sign is at 9 and the colon at 13, so the low bound is the
    // 3 characters from 10 and the high one starts at 14. The colon is sought only after the
    // equals sign; if either is missing, the check below throws before any bound is cut out.
    const std::size_t colon = text.find(':', equals == std::string::npos ? 0 : equals);
    const auto column =
        equals == std::string::npos ? std::nullopt : readingColumnNamed(text.substr(0, equals));
    const auto bound = [&](const std::string& number) -> std::optional<double> {
        if (number.empty()) {
            return std::nullopt;
        }
        // Read as C reads it, whatever the user's locale: a point before the decimals.
        double value = 0;
        const char* const end = number.data() + number.size();
        const auto [stop, error] = std::from_chars(number.data(), end, value);
        // Comparing stop with end refuses trailing text, as in "207V"; isfinite refuses "inf" and
        // "nan", which from_chars reads as numbers.
        if (error != std::errc{} || stop != end || !std::isfinite(value)) {
            throw std::invalid_argument("\"" + number + "\" is not a number");
        }
        return value;
    };
    if (!column || colon == std::string::npos) {
        throw std::invalid_argument(
            "takes COLUMN=LOW:HIGH (voltage_V=207:253, either bound may be left out), not \"" +
            text + "\"");
    }
    Limits limits{bound(text.substr(equals + 1, colon - equals - 1)),
                  bound(text.substr(colon + 1))};
    // Equal bounds are accepted: "voltage_V=230:230" makes every other value an event.
    if (!limits.any() || (limits.low && limits.high && *limits.high < *limits.low)) {
        throw std::invalid_argument(text + ": a low bound, a high one, or both, the low one first");
    }
    return {*column, limits};
}

std::string limitText(std::size_t column, const Limits& limits) {
    const auto bound = [](const std::optional<double>& value) {
        return value ? numberText(*value) : std::string();
    };
    return std::string(readingColumnsInfo[column].name) + "=" + bound(limits.low) + ":" +
           bound(limits.high);
}

bool sameEvent(const LimitEvent& a, const LimitEvent& b) {
    return a.series == b.series && a.above == b.above && a.start == b.start;
}

std::optional<EventsChange> eventsChange(const std::vector<LimitEvent>& before,
                                         const std::vector<LimitEvent>& after) {
    // With one list empty there is nothing to match: all of before is dropped and all of after is
    // new. The search below also needs after to have a front.
    if (before.empty() || after.empty()) {
        return EventsChange{before.size(), after.size()};
    }
    const auto first = std::find_if(before.begin(), before.end(), [&](const LimitEvent& event) {
        return sameEvent(event, after.front());
    });
    // From A B C to B C D E, the first match is B: 1 dropped, 2 kept, 2 added.
    const auto dropped = static_cast<std::size_t>(first - before.begin());
    const std::size_t kept = before.size() - dropped;
    // The size test has to precede std::equal, which reads as many elements of after as remain in
    // before.
    if (first == before.end() || kept > after.size() ||
        !std::equal(first, before.end(), after.begin(), sameEvent)) {
        return std::nullopt;
    }
    return EventsChange{dropped, after.size() - kept};
}

std::string eventText(const LimitEvent& event) {
    // A series number holds line and column as line * readingColumns + column: the remainder gives
    // the column, the quotient the line.
    const std::size_t column = event.series % readingColumns;
    const std::string unit(readingColumnsInfo[column].unit);
    std::string text = std::string(readingLineNames[event.series / readingColumns]) + " " +
                       std::string(readingColumnsInfo[column].name);
    if (column == 3) {
        text +=
            " (" + curveName(event.series) + ")";  // which line voltage the phase's record holds
    }
    text += event.above ? " above its high limit" : " below its low limit";
    // One reading beyond the limit lasted no time that the readings can tell: it is said as it is.
    if (event.end == event.start) {
        text += " at " + dateTimeText(event.start) + " (1 reading)";
    } else {
        // The end shows its clock time alone; across midnight the duration makes the distance
        // plain, as in 23:59:50 to 00:00:10 (20 s).
        text += " from " + dateTimeText(event.start) + " to " +
                withOffsetWhenTwoWays(clockText(localTimeOf(static_cast<std::time_t>(event.end))),
                                      event.end) +
                " (" + durationText(event.end - event.start) + ")";
    }
    return text + ", " + (event.above ? "up to " : "down to ") +
           readingValueText(event.extreme, column) + " " + unit;
}

}  // namespace kelvaro
