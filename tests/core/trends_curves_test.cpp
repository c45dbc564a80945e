// The curves of the Trends screen against a walk over the same readings: every column's band
// and mean, and a line between two points exactly when their readings are close enough.
#include <gtest/gtest.h>

#include "temporary_folder.h"
#include "views/trends_curves.h"

namespace kelvaro {
namespace {

constexpr std::int64_t t0 = 1'797'512'400;
const std::size_t voltage1 = seriesIndex({0, 0});

// One run and the view of it: width is the number of columns that share the span, and gap the most
// seconds between two readings that a line may still bridge.
struct Case {
    const char* name;
    std::vector<std::int64_t> offsets;  // reading times after t0
    std::int64_t from;                  // after t0
    std::int64_t to;
    std::size_t width;
    std::int64_t gap;
};

// Each column's readings, and for each point whether the readings around the empty columns
// before it are at most gap apart.
std::vector<CurvePoint> walked(const std::vector<StoredReading>& readings, const Case& c) {
    std::vector<std::vector<const StoredReading*>> columns(c.width);
    const std::int64_t from = t0 + c.from;
    const std::int64_t length = c.to - c.from;
    for (const StoredReading& reading : readings) {
        if (reading.time >= from && reading.time < t0 + c.to) {
            // Multiplying before dividing keeps the fraction until the end: with width 7 over 10
            // seconds, the reading at 5 falls in column 35 / 10 = 3 and the one at 9 in 63 / 10 =
            // 6. As the end of the span is left out, the number stays below width.
            columns[static_cast<std::size_t>((reading.time - from) *
                                             static_cast<std::int64_t>(c.width) / length)]
                .push_back(&reading);
        }
    }
    std::vector<CurvePoint> points;
    std::int64_t lastTime = 0;
    for (std::size_t k = 0; k < c.width; ++k) {
        if (columns[k].empty()) {
            continue;
        }
        CurvePoint point{k, 1e9, 0, -1e9, columns[k].size(), false};
        double sum = 0;
        std::int64_t firstTime = columns[k].front()->time;
        for (const StoredReading* reading : columns[k]) {
            const double value = static_cast<double>(*reading->values[voltage1]) / 10;
            point.min = std::min(point.min, value);
            point.max = std::max(point.max, value);
            sum += value;
            firstTime = std::min(firstTime, reading->time);
        }
        point.mean = sum / static_cast<double>(columns[k].size());
        // Only the readings that face each other count: with a gap of 3, those at 10 and 14 are
        // not joined, those at 14 and 17 are. Here lastTime still belongs to the previous column
        // that has readings, so it must be updated after this line. The first point has none
        // before it and is never joined.
        point.joined = !points.empty() && firstTime - lastTime <= c.gap;
        lastTime = columns[k].front()->time;
        for (const StoredReading* reading : columns[k]) {
            lastTime = std::max(lastTime, reading->time);
        }
        points.push_back(point);
    }
    return points;
}

// The end is left out, so everySecond(0, 2000) followed by everySecond(2004, 5000) leaves five
// seconds, from 1999 to 2004.
std::vector<std::int64_t> everySecond(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> offsets;
    for (std::int64_t t = from; t < to; ++t) {
        offsets.push_back(t);
    }
    return offsets;
}

std::vector<std::int64_t> joined(std::vector<std::int64_t> a, const std::vector<std::int64_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(TrendsCurves, EqualAWalkOverTheReadings) {
    // In the case of the gap narrower than a column, a column spans about 15 seconds, so 1999 and
    // 2004 both fall in column 133 and no break shows between points, though five seconds is over
    // the gap of 3.
    const std::vector<Case> cases = {
        {"ten seconds on a wide chart: one reading a point", everySecond(0, 10), 0, 10, 1280, 3},
        {"a gap of ten seconds is not bridged", joined(everySecond(0, 10), everySecond(20, 30)), 0,
         30, 1280, 3},
        {"three seconds apart joins, four does not", {0, 3, 6, 10, 14, 17}, 0, 18, 900, 3},
        {"zoomed out: bands of many readings", everySecond(0, 5000), 0, 5000, 333, 3},
        {"zoomed out with a gap narrower than a column",
         joined(everySecond(0, 2000), everySecond(2004, 5000)), 0, 5000, 333, 3},
        {"columns about a second wide", joined(everySecond(0, 700), everySecond(705, 1500)), 0,
         1500, 1280, 3},
        {"readings sharing a second", {0, 0, 0, 1, 1, 5, 5, 9}, 0, 10, 7, 3},
        {"one reading", {4}, 0, 10, 100, 3},
        {"a span that starts inside a gap", joined(everySecond(0, 50), everySecond(90, 120)), 60,
         110, 64, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        ReadingsStore store(folder / "run.readings");
        std::vector<StoredReading> readings;
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            StoredReading reading;
            reading.time = t0 + c.offsets[i];
            // Values run from 2289 to 2311, which walked turns into 228.9 to 231.1. As 37 and 23
            // share no factor, 23 readings in a row all differ, so the bands have some height.
            reading.values[voltage1] = 2300 + static_cast<std::int64_t>((i * 37) % 23) - 11;
            readings.push_back(reading);
            store.append(reading);
        }
        const auto curves = trendsCurves(store, {voltage1}, t0 + c.from, t0 + c.to, c.width, c.gap);
        ASSERT_EQ(curves.size(), 1u);
        const auto expected = walked(readings, c);
        ASSERT_EQ(curves[0].points.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const CurvePoint& point = curves[0].points[i];
            EXPECT_EQ(point.column, expected[i].column);
            EXPECT_DOUBLE_EQ(point.min, expected[i].min);
            // A mean can differ in its last digits with the way it is summed, so it gets a
            // tolerance; min and max are each the value of one reading.
            EXPECT_NEAR(point.mean, expected[i].mean, 1e-9);
            EXPECT_DOUBLE_EQ(point.max, expected[i].max);
            EXPECT_EQ(point.count, expected[i].count);
            EXPECT_EQ(point.joined, expected[i].joined);
        }
    }
}

TEST(TrendsCurves, FramePeriodIsTheMedianSpacingOfTheNewestReadings) {
    // The third case has the spacings 2, 2, 2, 2, 52, 2, 2: the median of 2 passes over the pause,
    // where the mean would be about 9. With fewer than two readings there is no spacing, and 1 is
    // expected.
    const std::vector<std::pair<std::vector<std::int64_t>, std::int64_t>> cases = {
        {{}, 1},
        {{0}, 1},
        {{0, 2, 4, 6, 8, 60, 62, 64}, 2},
        {{0, 0, 1, 1, 2, 2, 3}, 1},  // a second at least
        {joined(everySecond(0, 200), {205, 210}), 1},
    };
    for (const auto& [offsets, period] : cases) {
        test::TemporaryFolder folder;
        ReadingsStore store(folder / "run.readings");
        for (const std::int64_t offset : offsets) {
            store.append(StoredReading{t0 + offset, 60, 'S', {}});
        }
        EXPECT_EQ(framePeriodSeconds(store), period) << offsets.size() << " readings";
    }
}

}  // namespace
}  // namespace kelvaro
