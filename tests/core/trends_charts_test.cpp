// What the Trends screen's charts draw for each wiring, under which names; the texts that say
// a time where the clock reads it twice; what a picture of the charts says of itself.
#include <gtest/gtest.h>

#include "temporary_folder.h"
#include "time_zone.h"
#include "views/image_captions.h"
#include "views/limit_events.h"
#include "views/span_statistics.h"
#include "views/trends_charts.h"
#include "views/two_way_times.h"

namespace kelvaro {
namespace {

using Names = std::vector<std::string>;

Names legendOf(const TrendsChart& chart) {
    Names names;
    for (const TrendsCurveKey& key : chart.curves) {
        names.push_back(key.name);
    }
    return names;
}

// The line voltages are named as the Data screen names them, each by the record that holds it;
// single-phase wiring draws phase 1 alone, delta wiring no power of its second line.
TEST(TrendsCharts, EachWiringDrawsWhatItMeasuresUnderTheDataScreensNames) {
    const struct {
        char wiring;
        FourthChart fourth;
        std::array<Names, trendsChartCount> legends;
    } cases[] = {
        {'S',
         FourthChart::reactivePower,
         {Names{"V1", "V2", "V3"}, Names{"I1", "I2", "I3"}, Names{"P1", "P2", "P3", "ΣP"},
          Names{"Q1", "Q2", "Q3", "ΣQ"}}},
        {'D',
         FourthChart::reactivePower,
         {Names{"U12", "U13", "U32"}, Names{"I1", "I2", "I3"}, Names{"P1", "P3", "ΣP"},
          Names{"Q1", "Q3", "ΣQ"}}},
        {'D',
         FourthChart::angle,
         {Names{"U12", "U13", "U32"}, Names{"I1", "I2", "I3"}, Names{"P1", "P3", "ΣP"},
          Names{"φ1", "φ2", "φ3"}}},
        {'M',
         FourthChart::reactivePower,
         {Names{"V1"}, Names{"I1"}, Names{"P1", "ΣP"}, Names{"Q1", "ΣQ"}}},
        {'M', FourthChart::angle, {Names{"V1"}, Names{"I1"}, Names{"P1", "ΣP"}, Names{"φ1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.wiring));
        const auto charts = trendsCharts(c.wiring, c.fourth);
        for (std::size_t chart = 0; chart < trendsChartCount; ++chart) {
            EXPECT_EQ(legendOf(charts[chart]), c.legends[chart]) << chart;
            for (const TrendsCurveKey& key : charts[chart].curves) {
                EXPECT_TRUE(trendsDraw(c.wiring, key.series)) << key.name;
            }
        }
    }
    const auto delta = trendsCharts('D', FourthChart::reactivePower);
    EXPECT_EQ(delta[0].title, "Line voltage");
    EXPECT_EQ(delta[0].curves[1].series, seriesIndex({1, 3}));  // phase 2's record holds U13
    EXPECT_EQ(delta[0].curves[2].series, seriesIndex({2, 3}));  // and phase 3's U32
}

TEST(TrendsCharts, WhatNoChartDrawsIsKnown) {
    const struct {
        char wiring;
        SeriesKey key;
        bool drawn;
    } cases[] = {
        {'S', {1, 0}, true},  {'M', {1, 0}, false}, {'M', {2, 1}, false}, {'M', {3, 5}, true},
        {'D', {0, 0}, false}, {'D', {1, 2}, false}, {'D', {1, 3}, true},  {'D', {1, 5}, false},
        {'D', {1, 6}, false}, {'D', {2, 6}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trendsDraw(c.wiring, seriesIndex(c.key)), c.drawn)
            << c.wiring << " " << c.key.line << " " << c.key.column;
    }
    EXPECT_EQ(curveName(seriesIndex({0, 3})), "U12");
    EXPECT_EQ(curveName(seriesIndex({3, 6})), "ΣQ");
    EXPECT_EQ(curveName(seriesIndex({0, 9})), "");
}

// 2026-10-25 in Paris: 02:00 to 03:00 comes twice, at +02:00 and then at +01:00.
TEST(TwoWayTimes, TheRepeatedHourSaysItsOffset) {
    KELVARO_IN_TIME_ZONE("Europe/Paris");
    const std::int64_t changeUtc = 1'792'890'000;  // 2026-10-25 01:00 UTC
    const struct {
        std::int64_t moment;
        bool twoWays;
        const char* offset;
    } cases[] = {
        {changeUtc - 3601, false, "+02:00"},  // 01:59:59 CEST
        {changeUtc - 3600, true, "+02:00"},   // 02:00:00 CEST
        {changeUtc - 1, true, "+02:00"},      // 02:59:59 CEST
        {changeUtc, true, "+01:00"},          // 02:00:00 CET
        {changeUtc + 3599, true, "+01:00"},   // 02:59:59 CET
        {changeUtc + 3600, false, "+01:00"},  // 03:00:00 CET
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readsTwoWays(c.moment), c.twoWays) << c.moment;
        EXPECT_EQ(offsetText(c.moment), c.offset) << c.moment;
    }
    EXPECT_EQ(dateTimeText(changeUtc - 1800), "2026-10-25 02:30:00 +02:00");
    EXPECT_EQ(dateTimeText(changeUtc + 1800), "2026-10-25 02:30:00 +01:00");
    EXPECT_EQ(dateTimeText(changeUtc + 7200), "2026-10-25 04:00:00");
}

TEST(TwoWayTimes, OffsetsWestAndHalfHoursReadWhole) {
    KELVARO_IN_TIME_ZONE("America/St_Johns");
    EXPECT_EQ(offsetText(1'797'512'400), "-03:30");  // December
}

TEST(ImageCaptions, TheTrendsPictureNamesTheLimitsDrawn) {
    KELVARO_IN_TIME_ZONE("UTC");
    const auto charts = trendsCharts('D', FourthChart::reactivePower);
    QuantityLimits limits{};
    limits[0] = {207.0, 253.0};  // phase voltages: no chart draws them in delta wiring
    limits[3] = {360.0, 440.0};
    limits[1] = {std::nullopt, 16.0};
    limits[5] = {-500.0, std::nullopt};
    const std::int64_t from = 1'797'512'400;
    EXPECT_EQ(
        trendsImageCaption(charts, {seriesIndex({0, 3}), seriesIndex({1, 3})}, from, from + 70,
                           limits),
        (Names{"Trends · Line voltage (V) · Current (A) · Active power (W) · Reactive "
               "power (var)",
               "From 2026-12-17 13:00:00 to 2026-12-17 13:01:10 (1 min 10 s)", "Curves: U12 U13",
               "Limits: Line voltage 360.0 to 440.0 V · Current at most 16.0 A · Active "
               "power at least -500.0 W"}));
    EXPECT_EQ(trendsImageCaption(charts, {}, from, from + 10, QuantityLimits{}).back(),
              "Limits: none");
}

// Every event shows on a chart with its limit: none from the zeros of phases 2 and 3 in
// single-phase wiring, nor from the phase voltages in delta wiring, whose chart draws the line
// voltages.
TEST(LimitEvents, OnlyWhatTheChartsDrawMakesEvents) {
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "readings");
    for (int i = 0; i < 600; ++i) {
        StoredReading reading;
        reading.time = 1'797'512'400 + i;
        reading.wiring = i < 300 ? 'M' : 'D';
        for (std::size_t line = 0; line < 3; ++line) {
            const bool live = reading.wiring == 'D' || line == 0;
            reading.values[seriesIndex({line, 0})] = live ? (i == 100 ? 2600 : 2300) : 0;
            if (reading.wiring == 'D') {
                reading.values[seriesIndex({line, 3})] = i == 400 && line == 1 ? 4500 : 4000;
            }
        }
        store.append(reading);
    }
    QuantityLimits limits{};
    limits[0] = {207.0, 253.0};
    limits[3] = {360.0, 440.0};
    const auto events = limitEvents(store, limits).newest;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0],
              (LimitEvent{seriesIndex({0, 0}), true, 1'797'512'500, 1'797'512'500, 260.0}));
    EXPECT_EQ(events[1],
              (LimitEvent{seriesIndex({1, 3}), true, 1'797'512'800, 1'797'512'800, 450.0}));
    // Read reading by reading as a live run does, the same.
    LimitWatch watch(limits);
    ReadingsStore growing(folder / "growing");
    for (std::uint64_t i = 0; i < store.size(); ++i) {
        growing.append(store.at(i));
        watch.catchUp(growing);
    }
    EXPECT_EQ(watch.events().newest, events);
}

}  // namespace
}  // namespace kelvaro
