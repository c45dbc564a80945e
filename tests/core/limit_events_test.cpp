// Limit events against a plain walk over the same readings, and a case worked by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "temporary_folder.h"
#include "views/limit_events.h"

namespace kelvaro {
namespace {

constexpr std::int64_t t0 = 1'797'512'400;

// The events of readings one by one: what the store's scan must find, skipping what it skips.
std::vector<LimitEvent> plainEvents(const std::vector<StoredReading>& readings,
                                    const QuantityLimits& limits) {
    std::vector<LimitEvent> events;
    for (std::size_t column = 0; column < readingColumns; ++column) {
        if (!limits[column].any()) {
            continue;
        }
        const double scale = readingColumnsInfo[column].decimals == 1 ? 10.0 : 1.0;
        for (std::size_t line = 0; line < 3; ++line) {
            const std::size_t series = seriesIndex({line, column});
            std::optional<LimitEvent> open;
            for (const StoredReading& reading : readings) {
                if (!reading.values[series]) {
                    continue;
                }
                const double value = static_cast<double>(*reading.values[series]) / scale;
                const bool above = limits[column].high && value > *limits[column].high;
                const bool below = limits[column].low && value < *limits[column].low;
                if (open && (!(above || below) || open->above != above)) {
                    events.push_back(*open);
                    open.reset();
                }
                if (above || below) {
                    if (!open) {
                        open = LimitEvent{series, above, reading.time, reading.time, value};
                    }
                    open->end = reading.time;
                    open->extreme =
                        above ? std::max(open->extreme, value) : std::min(open->extreme, value);
                }
            }
            if (open) {
                events.push_back(*open);
            }
        }
    }
    std::sort(events.begin(), events.end(), [](const LimitEvent& a, const LimitEvent& b) {
        return a.start != b.start ? a.start < b.start : a.series < b.series;
    });
    return events;
}

TEST(LimitEvents, EqualThoseOfAPlainWalkOverTheReadings) {
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "run.readings");
    std::mt19937 random(5);
    std::vector<StoredReading> readings;
    std::array<std::int64_t, 3> voltage = {2300, 2300, 2300};
    for (std::int64_t i = 0; i < 5000; ++i) {
        StoredReading reading;
        reading.time = t0 + i;
        for (std::size_t line = 0; line < 3; ++line) {
            // Mostly within 207..253 V, with bursts beyond on either side.
            voltage[line] += std::uniform_int_distribution<int>(-30, 30)(random);
            voltage[line] = std::clamp<std::int64_t>(voltage[line], 2000, 2600);
            if (i % 1000 > 20) {
                voltage[line] += (2300 - voltage[line]) / 5;
            }
            reading.values[seriesIndex({line, 0})] = voltage[line];
            reading.values[seriesIndex({line, 5})] = 1000 + i % 700;
        }
        readings.push_back(reading);
        store.append(reading);
    }
    QuantityLimits limits{};
    limits[0] = {207.0, 253.0};
    limits[5] = {std::nullopt, 1650.0};
    const auto all = plainEvents(readings, limits);
    const LimitEvents events = limitEvents(store, limits);
    EXPECT_EQ(events.newest, all);
    EXPECT_EQ(events.total, all.size());
    ASSERT_GT(all.size(), 5u);
    // Over the count kept, the newest stay and every one is counted.
    const LimitEvents newest = limitEvents(store, limits, 3);
    EXPECT_EQ(newest.total, all.size());
    EXPECT_EQ(newest.newest, std::vector(all.end() - 3, all.end()));
}

// A live run: the watch catches up after every few readings, events going on across the
// catch-ups, and finds what a scan of the whole store finds.
TEST(LimitEvents, AWatchThatCatchesUpFindsWhatTheWholeScanFinds) {
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "run.readings");
    QuantityLimits limits{};
    limits[0] = {207.0, 253.0};
    LimitWatch watch(limits, 4);
    std::mt19937 random(9);
    // The last reading is beyond the limit: that event is still going on.
    for (std::int64_t i = 0; i < 3205; ++i) {
        StoredReading reading;
        reading.time = t0 + i;
        for (std::size_t line = 0; line < 3; ++line) {
            const bool burst = (i + static_cast<std::int64_t>(line) * 37) % 400 < 9;
            reading.values[seriesIndex({line, 0})] =
                (burst ? 2540 : 2300) + std::uniform_int_distribution<int>(-5, 5)(random);
        }
        store.append(reading);
        if (i % 97 == 5 || i == 403) {
            watch.catchUp(store);
        }
    }
    watch.catchUp(store);
    const LimitEvents whole = limitEvents(store, limits, 4);
    EXPECT_EQ(watch.events().newest, whole.newest);
    EXPECT_EQ(watch.total(), whole.total);
    EXPECT_GT(whole.total, 20u);
}

// What the limits dialog remembers and --limit takes: the text reads back as the same limits.
TEST(LimitEvents, LimitTextReadsBack) {
    const std::vector<std::pair<std::string, Limits>> cases = {
        {"voltage_V=207.0:253.0", {207.0, 253.0}},
        {"current_A=:16.0", {std::nullopt, 16.0}},
        {"active_power_W=-1500.5:", {-1500.5, std::nullopt}},
    };
    for (const auto& [text, limits] : cases) {
        const auto [column, parsed] = parseLimitText(text);
        EXPECT_EQ(parsed.low, limits.low) << text;
        EXPECT_EQ(parsed.high, limits.high) << text;
        EXPECT_EQ(limitText(column, parsed), text);
    }
}

TEST(LimitEvents, ACaseWorkedByHand) {
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "run.readings");
    const std::size_t voltage1 = seriesIndex({0, 0});
    // 253.0 is within; 253.1 is above; then straight below; a reading without the value does
    // not end an event; the run ends below.
    const std::vector<std::optional<std::int64_t>> values = {2530,         2531, 2552, 2060,
                                                             std::nullopt, 2055, 2300, 2000};
    for (std::size_t i = 0; i < values.size(); ++i) {
        StoredReading reading;
        reading.time = t0 + static_cast<std::int64_t>(i);
        reading.values[voltage1] = values[i];
        store.append(reading);
    }
    QuantityLimits limits{};
    limits[0] = {207.0, 253.0};
    const auto events = limitEvents(store, limits).newest;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], (LimitEvent{voltage1, true, t0 + 1, t0 + 2, 255.2}));
    EXPECT_EQ(events[1], (LimitEvent{voltage1, false, t0 + 3, t0 + 5, 205.5}));
    EXPECT_EQ(events[2], (LimitEvent{voltage1, false, t0 + 7, t0 + 7, 200.0}));
#ifndef _WIN32
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(eventText(events[1]),
              "phase1 voltage_V below its low limit from 2026-12-17 13:00:03 to 13:00:05 (2 s), "
              "down to 205.5 V");
    // One reading beyond: no length the readings can tell, so the count is said.
    EXPECT_EQ(eventText(events[2]),
              "phase1 voltage_V below its low limit at 2026-12-17 13:00:07 (1 reading), "
              "down to 200.0 V");
    // Phase 2's record holds the line voltage between phases 1 and 3.
    EXPECT_EQ(eventText(LimitEvent{seriesIndex({1, 3}), true, t0, t0 + 60, 420.0}),
              "phase2 line_voltage_V (U13) above its high limit from 2026-12-17 13:00:00 to "
              "13:01:00 (1 min 0 s), up to 420.0 V");
    unsetenv("TZ");
    tzset();
#endif
}

// What the list under the charts keeps in place: the same events are known though they grew,
// the newest are added after them, the oldest dropped before; anything else is other events.
TEST(LimitEvents, AChangeOfTheListIsTheOldestDroppedAndTheNewestAdded) {
    const auto event = [](std::int64_t start, std::int64_t end = 0, std::size_t series = 0) {
        return LimitEvent{series, true, t0 + start, t0 + std::max(start, end), 260.0};
    };
    const std::vector<LimitEvent> three = {event(1), event(5), event(9)};
    struct Case {
        const char* name;
        std::vector<LimitEvent> before;
        std::vector<LimitEvent> after;
        std::optional<EventsChange> change;
    };
    const Case cases[] = {
        {"the same", three, three, EventsChange{0, 0}},
        {"the newest grown longer", three, {event(1), event(5), event(9, 14)}, EventsChange{0, 0}},
        {"two more",
         three,
         {event(1), event(5), event(9), event(12), event(20)},
         EventsChange{0, 2}},
        {"one more, the oldest gone", three, {event(5), event(9), event(12)}, EventsChange{1, 1}},
        {"the first ones", {}, three, EventsChange{0, 3}},
        {"none left", three, {}, EventsChange{3, 0}},
        {"all gone for newer ones", three, {event(12), event(20)}, std::nullopt},
        {"another line's at the same time", three, {event(1), event(5, 5, 1)}, std::nullopt},
        {"one of the middle gone", three, {event(1), event(9)}, std::nullopt},
        {"fewer at the end", three, {event(1), event(5)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto change = eventsChange(c.before, c.after);
        ASSERT_EQ(change.has_value(), c.change.has_value());
        if (change) {
            EXPECT_EQ(change->dropped, c.change->dropped);
            EXPECT_EQ(change->added, c.change->added);
        }
    }
}

}  // namespace
}  // namespace kelvaro
