// The statistics of a span against cases worked by hand.
#include <gtest/gtest.h>

#include <cstdlib>

#include "temporary_folder.h"
#include "views/span_statistics.h"

namespace kelvaro {
namespace {

constexpr std::int64_t t0 = 1'797'512'400;  // 2026-12-17 13:00:00 UTC

const std::size_t voltage1 = seriesIndex({0, 0});
const std::size_t energy1 = seriesIndex({0, 9});
const std::size_t lineVoltage1 = seriesIndex({0, 3});

// Readings at t0 + seconds[i] with voltage (tenths) and energy (Wh) of phase 1; no line voltage,
// as in star wiring.
void fill(ReadingsStore& store, const std::vector<std::array<std::int64_t, 3>>& rows) {
    for (const auto& [second, voltage, energy] : rows) {
        StoredReading reading;
        reading.time = t0 + second;
        reading.values[voltage1] = voltage;
        reading.values[energy1] = energy;
        store.append(reading);
    }
}

TEST(SpanStatistics, MinimumAndMaximumWithTheirFirstTimeMeanAndEnergyChange) {
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "run.readings");
    // The maximum is reached twice: its time is the first. Two readings share second 3.
    fill(store, {{0, 2300, 100},
                 {1, 2295, 110},
                 {3, 2310, 120},
                 {3, 2312, 121},
                 {5, 2312, 140},
                 {900, 2290, 160},
                 {4000, 2280, 900}});
    const SpanStatistics all =
        spanStatistics(store, {voltage1, energy1, lineVoltage1}, t0, t0 + 1000);
    ASSERT_EQ(all.series.size(), 2u);  // no line voltage in the span
    const SeriesStatistics& voltage = all.series[0];
    EXPECT_EQ(voltage.min, 229.0);
    EXPECT_EQ(voltage.minTime, t0 + 900);
    EXPECT_EQ(voltage.max, 231.2);
    EXPECT_EQ(voltage.maxTime, t0 + 3);
    EXPECT_DOUBLE_EQ(voltage.mean, (2300 + 2295 + 2310 + 2312 + 2312 + 2290) / 60.0);
    EXPECT_EQ(voltage.count, 6u);
    EXPECT_EQ(voltage.change, std::nullopt);
    EXPECT_EQ(all.series[1].change, 60.0);  // 160 Wh at the last reading, 100 at the first

    const SpanStatistics later = spanStatistics(store, {energy1}, t0 + 4, t0 + 5000);
    EXPECT_EQ(later.series[0].change, 760.0);
    EXPECT_TRUE(spanStatistics(store, {voltage1}, t0 + 6, t0 + 800).series.empty());
    EXPECT_THROW(spanStatistics(store, {voltage1}, t0, t0), std::invalid_argument);
}

#ifndef _WIN32
TEST(SpanStatistics, TheCopiedTextSaysTheSpanAndEachCurve) {
    setenv("TZ", "UTC", 1);
    tzset();
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "run.readings");
    fill(store, {{0, 2300, 100}, {3725, 2310, 1334}});
    EXPECT_EQ(statisticsText(spanStatistics(store, {voltage1, energy1}, t0, t0 + 3726)),
              "Span 2026-12-17 13:00:00 to 2026-12-17 14:02:06 (1 h 2 min 6 s)\n"
              "phase1 voltage_V: min 230.0 V at 2026-12-17 13:00:00, max 231.0 V at "
              "2026-12-17 14:02:05, mean 230.50 V (2 readings)\n"
              "phase1 active_energy_Wh: change 1234 Wh\n");
    // A line voltage says which it is, as the legend names it: phase 2's record holds U13.
    test::TemporaryFolder deltaFolder;
    ReadingsStore delta(deltaFolder / "run.readings");
    StoredReading reading;
    reading.time = t0;
    reading.wiring = 'D';
    reading.values[seriesIndex({1, 3})] = 4003;
    delta.append(reading);
    EXPECT_EQ(statisticsText(spanStatistics(delta, {seriesIndex({1, 3})}, t0, t0 + 1)),
              "Span 2026-12-17 13:00:00 to 2026-12-17 13:00:01 (1 s)\n"
              "phase2 line_voltage_V (U13): min 400.3 V at 2026-12-17 13:00:00, max 400.3 V at "
              "2026-12-17 13:00:00, mean 400.30 V (1 reading)\n");
    unsetenv("TZ");
    tzset();
}
#endif

TEST(SpanStatistics, DurationText) {
    EXPECT_EQ(durationText(12), "12 s");
    EXPECT_EQ(durationText(3725), "1 h 2 min 5 s");
    EXPECT_EQ(durationText(86400), "1 day 0 h 0 min 0 s");
    EXPECT_EQ(durationText(3 * 86400 + 4 * 3600), "3 days 4 h 0 min 0 s");
    EXPECT_EQ(durationText(60), "1 min 0 s");
}

}  // namespace
}  // namespace kelvaro
