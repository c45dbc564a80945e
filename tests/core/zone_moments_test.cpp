// The moments a clock time names in a zone: one, none in the hour a spring change skips, two in
// the one an autumn change repeats, by whole hours and by half hours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/iso_time.h"
#include "text/zone_moments.h"
#include "time_zone.h"

namespace kelvaro {
namespace {

TEST(ZoneMoments, AClockTimeIsOneMomentNoneOrTwo) {
    const struct {
        const char* zone;
        LocalTime clock;
        std::vector<std::string> moments;
        const char* change;  // of a time skipped: the clock before it and from it
    } cases[] = {
        // Paris first: Windows has it alone, under Wine with TZ=Europe/Paris.
        {"Europe/Paris", {2026, 12, 17, 14, 5, 0}, {"2026-12-17T14:05:00+01:00"}, ""},
        {"Europe/Paris", {2027, 3, 28, 1, 59, 59}, {"2027-03-28T01:59:59+01:00"}, ""},
        {"Europe/Paris", {2027, 3, 28, 2, 0, 0}, {}, "2027-03-28T02:00:00+01:00 03:00:00+02:00"},
        {"Europe/Paris", {2027, 3, 28, 2, 30, 0}, {}, "2027-03-28T02:00:00+01:00 03:00:00+02:00"},
        {"Europe/Paris", {2027, 3, 28, 3, 0, 0}, {"2027-03-28T03:00:00+02:00"}, ""},
        {"Europe/Paris", {2026, 10, 25, 1, 59, 59}, {"2026-10-25T01:59:59+02:00"}, ""},
        {"Europe/Paris",
         {2026, 10, 25, 2, 0, 0},
         {"2026-10-25T02:00:00+02:00", "2026-10-25T02:00:00+01:00"},
         ""},
        {"Europe/Paris",
         {2026, 10, 25, 2, 59, 59},
         {"2026-10-25T02:59:59+02:00", "2026-10-25T02:59:59+01:00"},
         ""},
        {"Europe/Paris", {2026, 10, 25, 3, 0, 0}, {"2026-10-25T03:00:00+01:00"}, ""},
        {"America/New_York",
         {2027, 3, 14, 2, 30, 0},
         {},
         "2027-03-14T02:00:00-05:00 03:00:00-04:00"},
        {"America/New_York",
         {2026, 11, 1, 1, 30, 0},
         {"2026-11-01T01:30:00-04:00", "2026-11-01T01:30:00-05:00"},
         ""},
        {"America/New_York", {2026, 11, 1, 2, 0, 0}, {"2026-11-01T02:00:00-05:00"}, ""},
        // Half an hour back at 02:00, in April.
        {"Australia/Lord_Howe",
         {2026, 4, 5, 1, 45, 0},
         {"2026-04-05T01:45:00+11:00", "2026-04-05T01:45:00+10:30"},
         ""},
        {"Australia/Lord_Howe", {2026, 4, 5, 1, 15, 0}, {"2026-04-05T01:15:00+11:00"}, ""},
        {"Asia/Kolkata", {2026, 10, 25, 2, 30, 0}, {"2026-10-25T02:30:00+05:30"}, ""},
    };
    for (const auto& c : cases) {
        const std::string clock = isoLocalTime(c.clock).substr(0, 19);
        SCOPED_TRACE(std::string(c.zone) + " " + clock);
        KELVARO_IN_TIME_ZONE(c.zone);
        const ZoneMoments found = zoneMomentsOf(c.clock);
        std::vector<std::string> moments;
        for (std::size_t i = 0; i < found.count; ++i) {
            moments.push_back(isoLocalTime(found.times[i]));
            EXPECT_EQ(isoLocalTime(static_cast<std::time_t>(found.moment(i))), moments.back());
        }
        EXPECT_EQ(moments, c.moments);
        if (found.count == 0) {
            const std::string before =
                isoLocalTime(localTimeAtOffset(found.change, found.offsetBefore));
            const std::string after =
                isoLocalTime(localTimeAtOffset(found.change, found.offsetAfter));
            EXPECT_EQ(before + " " + after.substr(11), c.change);
        }
    }
}

}  // namespace
}  // namespace kelvaro
