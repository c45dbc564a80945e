/*
 * Checks how local times are written as text and moved forward. Each table row feeds one time to
 * both the trace and the export writer. The clock tests read the real clock, so they assert
 * bounds, while the carry test has fixed starts and exact results.
 */
#include "text/timestamp.h"

#include <gtest/gtest.h>

#include <tuple>

namespace kelvaro {
namespace {

struct StampCase {
    LocalTime time;
    const char* trace;
    const char* file;

    // GoogleTest finds this by argument-dependent lookup and names a failing case by its trace
    // text.
    friend void PrintTo(const StampCase& c, std::ostream* os) { *os << c.trace; }
};

class Timestamps : public testing::TestWithParam<StampCase> {};

TEST_P(Timestamps, WriteTheHourFrom01To24) {
    // Hour 0 becomes 24 without moving the date: 00:15:09 on 3 May gives "2024-05-03 24.15.09".
    // The export form cuts the seconds, never rounding: 23:59:59 gives "23.59".
    EXPECT_EQ(traceTimestamp(GetParam().time), GetParam().trace);
    EXPECT_EQ(exportTimestamp(GetParam().time), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Timestamps,
    testing::Values(StampCase{{2024, 5, 2, 14, 3, 7}, "2024-05-02 14.03.07", "2024-05-02 14.03"},
                    StampCase{{2024, 5, 3, 0, 15, 9}, "2024-05-03 24.15.09", "2024-05-03 24.15"},
                    StampCase{
                        {2024, 12, 31, 23, 59, 59}, "2024-12-31 23.59.59", "2024-12-31 23.59"},
                    StampCase{{987, 1, 1, 1, 0, 0}, "0987-01-01 01.00.00", "0987-01-01 01.00"}));

TEST(SystemClock, GivesAPlausibleLocalTime) {
    const LocalTime now = SystemClock{}.now();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LE(now.hour, 23);
}

TEST(SystemClock, LaterIsThatManySecondsFromNow) {
    const SystemClock clock;
    const std::int64_t before = unixSeconds(clock.now());
    const std::int64_t later = unixSeconds(clock.later(3600));
    EXPECT_GE(later - before, 3600);
    // The clock may tick over between the two reads, which adds one second.
    EXPECT_LE(later - before, 3601);
}

// Across midnight, a month's and a year's end; the offset comes from the zone, not the start.
TEST(LocalTimeLater, CarriesIntoTheNextMinuteDayAndYear) {
    const std::pair<LocalTime, LocalTime> cases[] = {
        {{2024, 5, 2, 14, 3, 7}, {2024, 5, 2, 14, 5, 7}},
        {{2024, 5, 31, 23, 59, 30}, {2024, 6, 1, 0, 1, 30}},
        {{2024, 12, 31, 23, 59, 0}, {2025, 1, 1, 0, 1, 0}}};
    for (const auto& [from, expected] : cases) {
        const LocalTime later = laterBy(from, 120);
        // The offset is left out, as it depends on the machine's zone.
        EXPECT_EQ(
            std::tie(later.year, later.month, later.day, later.hour, later.minute, later.second),
            std::tie(expected.year, expected.month, expected.day, expected.hour, expected.minute,
                     expected.second));
    }
}

}  // namespace
}  // namespace kelvaro
