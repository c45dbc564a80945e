/*
 * Checks how a time typed on the command line becomes a moment, first its reading as a plain local
 * time, then its placing in a time zone. The zone cases run from one table: each sets its zone,
 * converts a value, and compares either the moment printed back with its offset or the whole text
 * of the refusal.
 */
#include "time_option.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "text/iso_time.h"
#include "time_zone.h"

namespace kelvaro::cli {
namespace {

TEST(TimeOption, ReadsAValidLocalTime) {
    EXPECT_EQ(parseLocalTime("2024-02-29T23:59:58"), (LocalTime{2024, 2, 29, 23, 59, 58}));
}

TEST(TimeOption, RefusesAnythingElse) {
    // Each text breaks one rule: 2023 has no 29 February, there is no month 13 or hour 24, a space
    // stands for the T, the seconds are missing, a digit is a letter. In "-05--2T" the day still
    // fills two characters, but a signed number reader would take it as -2.
    for (const char* text : {"2023-02-29T10:00:00", "2024-13-01T10:00:00", "2024-05-02 14:03:07",
                             "2024-05-02T24:00:00", "2024-05-02T14:03", "2024-05-0xT14:03:07",
                             "2024-05--2T14:03:07", ""}) {
        EXPECT_FALSE(parseLocalTime(text)) << text;
    }
}

// A moment given with its offset is that moment; one without is the moment at which the
// machine's clock showed it, unless a change of the offset skipped or repeated it: the message
// then says so, with the moments it could be, and how to give one.
TEST(TimeOption, ALocalTimeAboutAChangeIsRefusedWithTheMomentsItCouldBe) {
    const struct {
        const char* zone;
        const char* value;
        // A null here selects the refusal branch of the loop below.
        const char* moment;  // with its offset, or nothing when refused with said
        const char* said;
    } cases[] = {
        {"Europe/Paris", "2026-10-25T01:30:00", "2026-10-25T01:30:00+02:00", ""},
        {"Europe/Paris", "2026-10-25T03:00:00", "2026-10-25T03:00:00+01:00", ""},
        {"Europe/Paris", "2026-10-25T02:30:00+01:00", "2026-10-25T02:30:00+01:00", ""},
        {"Europe/Paris", "2026-10-25T00:30:00Z", "2026-10-25T02:30:00+02:00", ""},
        {"Europe/Paris", "2026-10-25T02:30:00", nullptr,
         "--at 2026-10-25T02:30:00 is two moments in this machine's time zone, "
         "2026-10-25T02:30:00+02:00 and 2026-10-25T02:30:00+01:00 (its clock went back between "
         "them): give the one meant with its offset"},
        {"Europe/Paris", "2027-03-28T02:30:00", nullptr,
         "--at 2027-03-28T02:30:00 does not exist in this machine's time zone: its clock went "
         "from 02:00 to 03:00 that day; give a time before or after the change, or one with its "
         "offset (2027-03-28T02:30:00+01:00)"},
        {"America/New_York", "2026-11-01T01:15:00", nullptr,
         "--at 2026-11-01T01:15:00 is two moments in this machine's time zone, "
         "2026-11-01T01:15:00-04:00 and 2026-11-01T01:15:00-05:00 (its clock went back between "
         "them): give the one meant with its offset"},
        {"America/New_York", "2027-03-14T02:00:00", nullptr,
         "--at 2027-03-14T02:00:00 does not exist in this machine's time zone: its clock went "
         "from 02:00 to 03:00 that day; give a time before or after the change, or one with its "
         "offset (2027-03-14T02:00:00-05:00)"},
        {"Europe/Paris", "2026-10-25 02:30:00", nullptr,
         "--at takes an ISO 8601 time (2026-12-17T14:05:00, with or without an offset), not "
         "\"2026-10-25 02:30:00\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.value);
        // Set before the conversion, because both the moment and its printed offset depend on the
        // zone.
        KELVARO_IN_TIME_ZONE(c.zone);
        if (c.moment) {
            // Printing back in the zone compares moments, not spellings: 00:30:00Z comes out as
            // 02:30:00+02:00 in Paris.
            EXPECT_EQ(isoLocalTime(static_cast<std::time_t>(momentOption("--at", c.value))),
                      c.moment);
            continue;
        }
        try {
            momentOption("--at", c.value);
            // Without this, a value wrongly accepted would throw nothing and the case would pass.
            ADD_FAILURE() << "taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.said);
        }
    }
}

}  // namespace
}  // namespace kelvaro::cli
