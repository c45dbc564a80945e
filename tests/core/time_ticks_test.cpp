// The time axis: the step chosen from the ladder, from seconds to millennia, every round local
// time of the step and no other, across midnights and the daylight-saving changes of three zones.
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <set>

#include "store/reading.h"
#include "text/local_time.h"
#include "time_zone.h"
#include "views/time_ticks.h"

namespace kelvaro {
namespace {

std::int64_t at(int year, int month, int day, int hour, int minute, int offsetMinutes) {
    return unixSeconds({year, month, day, hour, minute, 0, offsetMinutes});
}

// Whether a moment is a round local time of the step, told second by second.
bool isRound(std::int64_t moment, std::int64_t step) {
    const LocalTime local = localTimeOf(static_cast<std::time_t>(moment));
    const std::int64_t ofDay = local.hour * 3600 + local.minute * 60 + local.second;
    if (step <= 3600) {
        return ofDay % step == 0;
    }
    if (step < 86400) {
        return ofDay % 3600 == 0 && local.hour % (step / 3600) == 0;
    }
    const std::int64_t days = (moment + local.utcOffsetMinutes * 60) / 86400;
    return ofDay == 0 && (step != 2 * 86400 || days % 2 == 0) &&
           (step != 7 * 86400 || (days + 3) % 7 == 0);
}

struct Axis {
    const char* zone;
    std::int64_t from;
    std::int64_t to;
    std::size_t width;
    std::int64_t step;
};

class TimeTicksTest : public testing::TestWithParam<Axis> {};

TEST_P(TimeTicksTest, EveryRoundTimeOfTheStepAndNoOther) {
    const Axis& axis = GetParam();
    KELVARO_IN_TIME_ZONE(axis.zone);
    ASSERT_EQ(timeTickStep(axis.from, axis.to, axis.width), (TimeTickStep{axis.step, 0}));
    const auto ticks = timeTicks(axis.from, axis.to, axis.width);
    std::set<std::int64_t> expected;
    // Round times fall on whole minutes (or seconds, for steps under a minute).
    const std::int64_t grain = axis.step < 60 ? 1 : 60;
    for (std::int64_t t = axis.from + (grain - axis.from % grain) % grain; t < axis.to;
         t += grain) {
        if (isRound(t, axis.step)) {
            expected.insert(t);
        }
    }
    std::set<std::int64_t> got;
    for (const TimeTick& tick : ticks) {
        got.insert(tick.time);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.size(), ticks.size());  // in order, none twice
    EXPECT_LE(static_cast<double>(ticks.size()), axis.width / 100.0 + 2);
}

const std::int64_t parisDay = at(2026, 12, 17, 0, 0, 60);

INSTANTIATE_TEST_SUITE_P(
    Spans, TimeTicksTest,
    testing::Values(
        Axis{"Europe/Paris", parisDay + 100, parisDay + 105, 1280, 1},
        Axis{"Europe/Paris", parisDay + 3, parisDay + 63, 400, 15},
        Axis{"Europe/Paris", parisDay, parisDay + 3600, 1280, 300},
        Axis{"Europe/Paris", parisDay - 7200, parisDay + 7200, 1024, 1800},
        Axis{"Europe/Paris", parisDay, parisDay + 86400, 1280, 7200},
        Axis{"Europe/Paris", parisDay, parisDay + 30 * 86400, 1280, 604800},
        Axis{"Europe/Paris", parisDay, parisDay + 5 * 86400, 1280, 43200},
        Axis{"Europe/Paris", parisDay, parisDay + 9 * 86400, 1920, 43200},
        Axis{"Europe/Paris", parisDay, parisDay + 9 * 86400, 1024, 86400},
        Axis{"Europe/Paris", at(2026, 3, 28, 12, 0, 60), at(2026, 3, 29, 12, 0, 120), 1280, 7200},
        Axis{"Europe/Paris", at(2026, 10, 25, 0, 0, 120), at(2026, 10, 25, 6, 0, 60), 2560, 1800},
        Axis{"America/New_York", at(2026, 3, 7, 0, 0, -300), at(2026, 3, 9, 0, 0, -240), 1280,
             21600},
        Axis{"America/New_York", at(2026, 11, 1, 0, 0, -240), at(2026, 11, 1, 4, 0, -300), 2560,
             900}));

// Labels say the time of day, the date at the first tick and at midnight; a day of the spring
// change has no 02:00 and one of the autumn change two.
TEST(TimeTicks, LabelsAcrossTheChangesOfParis) {
    KELVARO_IN_TIME_ZONE("Europe/Paris");
    std::vector<std::string> labels;
    for (const auto& tick :
         timeTicks(at(2026, 3, 28, 23, 30, 60), at(2026, 3, 29, 4, 0, 120), 500)) {
        labels.push_back(tick.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"00:00\n2026-03-29", "01:00", "03:00"}));
    labels.clear();
    for (const auto& tick :
         timeTicks(at(2026, 10, 25, 1, 0, 120), at(2026, 10, 25, 4, 0, 60), 400)) {
        labels.push_back(tick.label);
    }
    // The repeated hour reads one way only with its offset.
    EXPECT_EQ(labels, (std::vector<std::string>{"01:00\n2026-10-25", "02:00 +02:00", "02:00 +01:00",
                                                "03:00"}));
    labels.clear();
    for (const auto& tick : timeTicks(parisDay - 20, parisDay + 20, 400)) {
        labels.push_back(tick.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"23:59:40\n2026-12-16", "23:59:50",
                                                "00:00:00\n2026-12-17", "00:00:10"}));
    labels.clear();
    for (const auto& tick : timeTicks(parisDay, parisDay + 3 * 86400, 400)) {
        labels.push_back(tick.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"2026-12-17", "2026-12-18", "2026-12-19"}));
}

std::vector<std::string> labelsOf(const std::vector<TimeTick>& ticks) {
    std::vector<std::string> labels;
    for (const TimeTick& tick : ticks) {
        labels.push_back(tick.label);
    }
    return labels;
}

// No two ticks closer than 100 px, and so no more of them than the width has room for.
void expectAHundredPixelsApart(const std::vector<TimeTick>& ticks, std::int64_t from,
                               std::int64_t to, std::size_t width) {
    EXPECT_LE(ticks.size(), width / 100 + 1);
    const auto span =
        static_cast<long double>(static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from));
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_GE(static_cast<long double>(ticks[i].time - ticks[i - 1].time) * width, 100 * span)
            << ticks[i - 1].label << " to " << ticks[i].label;
    }
}

struct Ladder {
    const char* name;
    std::int64_t from;
    std::int64_t to;
    std::size_t width;
    TimeTickStep step;
    std::vector<std::string> labels;
};

// From seconds to millennia, the step grows with the span and the ticks stay a few: calendar
// months, quarters and years past a week, on round years of the step.
TEST(TimeTicks, SpansFromSecondsToMillennia) {
    KELVARO_IN_TIME_ZONE("Europe/Paris");
    constexpr std::int64_t year = 12;  // months
    const std::int64_t morning = at(2027, 1, 4, 10, 0, 60);
    const Ladder ladders[] = {
        {"fiveSeconds",
         parisDay + 100,
         parisDay + 105,
         1280,
         {1, 0},
         {"00:01:40\n2026-12-17", "00:01:41", "00:01:42", "00:01:43", "00:01:44"}},
        {"tenMinutes",
         at(2026, 12, 17, 14, 0, 60),
         at(2026, 12, 17, 14, 10, 60),
         500,
         {120, 0},
         {"14:00\n2026-12-17", "14:02", "14:04", "14:06", "14:08"}},
        {"aDay",
         parisDay,
         parisDay + 86400,
         1280,
         {7200, 0},
         {"00:00\n2026-12-17", "02:00", "04:00", "06:00", "08:00", "10:00", "12:00", "14:00",
          "16:00", "18:00", "20:00", "22:00"}},
        {"aMonth",
         parisDay,
         parisDay + 30 * 86400,
         1280,
         {604800, 0},
         {"2026-12-21", "2026-12-28", "2027-01-04", "2027-01-11"}},
        {"aQuarter",
         morning,
         at(2027, 4, 4, 10, 0, 120),
         1280,
         {0, 1},
         {"2027-02", "2027-03", "2027-04"}},
        {"aYear",
         morning,
         at(2028, 1, 4, 10, 0, 60),
         1280,
         {0, 3},
         {"2027-04", "2027-07", "2027-10", "2028-01"}},
        {"aYearWide",
         morning,
         at(2028, 1, 4, 10, 0, 60),
         2560,
         {0, 1},
         {"2027-02", "2027-03", "2027-04", "2027-05", "2027-06", "2027-07", "2027-08", "2027-09",
          "2027-10", "2027-11", "2027-12", "2028-01"}},
        {"tenYears",
         morning,
         at(2037, 1, 4, 10, 0, 60),
         1280,
         {0, year},
         {"2028", "2029", "2030", "2031", "2032", "2033", "2034", "2035", "2036", "2037"}},
        {"aCentury",
         morning,
         at(2127, 1, 4, 10, 0, 60),
         1280,
         {0, 10 * year},
         {"2030", "2040", "2050", "2060", "2070", "2080", "2090", "2100", "2110", "2120"}},
        {"aDamagedYear",
         morning,
         at(6027, 1, 4, 10, 0, 60),
         1280,
         {0, 500 * year},
         {"2500", "3000", "3500", "4000", "4500", "5000", "5500", "6000"}},
        {"to9999",
         morning,
         at(9999, 6, 1, 10, 0, 120),
         1280,
         {0, 1000 * year},
         {"3000", "4000", "5000", "6000", "7000", "8000", "9000"}},
        {"everyInt64",
         std::numeric_limits<std::int64_t>::min(),
         std::numeric_limits<std::int64_t>::max(),
         1280,
         {0, 50'000'000'000 * year},
         {"0000"}},
    };
    for (const Ladder& ladder : ladders) {
        SCOPED_TRACE(ladder.name);
        EXPECT_EQ(timeTickStep(ladder.from, ladder.to, ladder.width), ladder.step);
        const auto ticks = timeTicks(ladder.from, ladder.to, ladder.width);
        EXPECT_EQ(labelsOf(ticks), ladder.labels);
        expectAHundredPixelsApart(ticks, ladder.from, ladder.to, ladder.width);
        for (const TimeTick& tick : ticks) {
            EXPECT_GE(tick.time, ladder.from);
            EXPECT_LT(tick.time, ladder.to);
        }
    }
    // The ticks of months and years are at midnight on the first of their month.
    const auto ticks = timeTicks(morning, at(2037, 1, 4, 10, 0, 60), 1280);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().time, at(2028, 1, 1, 0, 0, 60));
}

// A change of the offset never brings two ticks within 100 px: the second pass of a repeated
// hour, the hour after a skipped one, is left out when it would. A day that begins with a
// change, skipping midnight, has its tick at the change.
TEST(TimeTicks, AChangeBringsNoTickWithinAHundredPixels) {
    const struct {
        const char* zone;
        std::int64_t from;
        std::int64_t to;
        std::size_t width;
        std::vector<std::string> labels;
        std::vector<std::int64_t> times;  // of the first ticks
    } cases[] = {
        // Autumn, 2 h apart: 02:00 once, the second an hour after the first, with the offset
        // that tells which 02:00 it is.
        {"Europe/Paris",
         at(2026, 10, 24, 21, 0, 120),
         at(2026, 10, 25, 9, 0, 60),
         650,
         {"22:00\n2026-10-24", "00:00\n2026-10-25", "02:00 +02:00", "04:00", "06:00", "08:00"},
         {at(2026, 10, 24, 22, 0, 120), at(2026, 10, 25, 0, 0, 120), at(2026, 10, 25, 2, 0, 120),
          at(2026, 10, 25, 4, 0, 60)}},
        // Spring, 3 h apart: 03:00 is two hours after midnight.
        {"Europe/Paris",
         at(2026, 3, 28, 21, 0, 60),
         at(2026, 3, 30, 3, 0, 120),
         1000,
         {"21:00\n2026-03-28", "00:00\n2026-03-29", "06:00", "09:00", "12:00", "15:00", "18:00",
          "21:00", "00:00\n2026-03-30"},
         {at(2026, 3, 28, 21, 0, 60), at(2026, 3, 29, 0, 0, 60), at(2026, 3, 29, 6, 0, 120)}},
        // São Paulo's summer time began at midnight: 2018-11-04 began at 01:00.
        {"America/Sao_Paulo",
         at(2018, 11, 2, 12, 0, -180),
         at(2018, 11, 7, 12, 0, -120),
         600,
         {"2018-11-03", "2018-11-04", "2018-11-05", "2018-11-06", "2018-11-07"},
         {at(2018, 11, 3, 0, 0, -180), at(2018, 11, 4, 1, 0, -120), at(2018, 11, 5, 0, 0, -120)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels.front());
        KELVARO_IN_TIME_ZONE(c.zone);
        const auto ticks = timeTicks(c.from, c.to, c.width);
        EXPECT_EQ(labelsOf(ticks), c.labels);
        expectAHundredPixelsApart(ticks, c.from, c.to, c.width);
        ASSERT_GE(ticks.size(), c.times.size());
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_EQ(ticks[i].time, c.times[i]) << ticks[i].label;
        }
    }
}

TEST(TimeTicks, TheStepIsTheSmallestThatLeavesAHundredPixelsATick) {
    EXPECT_EQ(timeTickStep(0, 10, 1000), (TimeTickStep{1, 0}));
    EXPECT_EQ(timeTickStep(0, 11, 1000), (TimeTickStep{2, 0}));
    EXPECT_EQ(timeTickStep(0, 3600, 1280), (TimeTickStep{300, 0}));
    // Months at their shortest: 28 days, a quarter 90, a year 365.
    EXPECT_EQ(timeTickStep(0, 28 * 86400 * 10, 1000), (TimeTickStep{0, 1}));
    EXPECT_EQ(timeTickStep(0, 28 * 86400 * 10 + 1, 1000), (TimeTickStep{0, 3}));
    EXPECT_EQ(timeTickStep(0, 365 * 86400 * 10, 1000), (TimeTickStep{0, 12}));
    EXPECT_EQ(timeTickStep(0, 365 * 86400 * 10 + 1, 1000), (TimeTickStep{0, 24}));
    // The widest span of all on a single pixel still has a step: 10^14 years.
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(timeTickStep(lowest, highest, 1), (TimeTickStep{0, 12 * 100'000'000'000'000}));
    EXPECT_EQ(timeTickStep(0, 10, 0), timeTickStepAt(timeTickRungs - 1));  // the largest
}

}  // namespace
}  // namespace kelvaro
