// The time axis: the step chosen from the ladder, every round local time of the step and no
// other, across midnights and the daylight-saving changes of two zones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "store/reading.h"
#include "text/local_time.h"
#include "views/time_ticks.h"

namespace kelvaro {
namespace {

#ifndef _WIN32
// The machine's zone for the time of a test.
class Zone {
  public:
    explicit Zone(const char* name) {
        const char* before = std::getenv("TZ");
        before_ = before ? std::optional<std::string>(before) : std::nullopt;
        setenv("TZ", name, 1);
        tzset();
    }
    ~Zone() {
        if (before_) {
            setenv("TZ", before_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    std::optional<std::string> before_;
};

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
    Zone zone(axis.zone);
    ASSERT_EQ(timeTickStep(axis.from, axis.to, axis.width), axis.step);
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
    Zone zone("Europe/Paris");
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
    EXPECT_EQ(labels, (std::vector<std::string>{"01:00\n2026-10-25", "02:00", "02:00", "03:00"}));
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
#endif

TEST(TimeTicks, TheStepIsTheSmallestThatLeavesAHundredPixelsATick) {
    EXPECT_EQ(timeTickStep(0, 10, 1000), 1);
    EXPECT_EQ(timeTickStep(0, 11, 1000), 2);
    EXPECT_EQ(timeTickStep(0, 3600, 1280), 300);
    EXPECT_EQ(timeTickStep(0, 100 * 604800, 1280), 604800);  // the largest when none fits
}

}  // namespace
}  // namespace kelvaro
