// The times of a trace CSV's lines, which carry no offset: the hour after midnight written 24 by
// this tool or 00 by others, in the first line (which tells the file's kind) and after it; the
// two passes of the hour an autumn change repeats told by the file's order, and a time a spring
// change skips refused, in two zones.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "acquisition/trace.h"
#include "frames.h"
#include "recordings/recording_kind.h"
#include "recordings/trace_csv_reader.h"
#include "text/iso_time.h"
#include "text/timestamp.h"
#include "time_zone.h"

namespace kelvaro {
namespace {

// A star frame's four lines after a stamp as written, "2027-01-04 24.15.00".
std::string frameAt(const std::string& stamp) {
    std::string text;
    const std::vector<std::uint8_t> lines = test::bytesOf(test::starFrame);
    appendTraceLines(text, lines, stamp + ", ");
    return text;
}

struct Read {
    std::vector<std::string> times;  // ISO 8601, with the offset
    UnreadableLines unreadable;
};

Read readTimes(const std::string& csv) {
    Read read;
    std::istringstream in(csv);
    readTraceCsv(
        *in.rdbuf(),
        [&](const FrameRecords&, const LocalTime& time, FileLines) {
            read.times.push_back(isoLocalTime(time));
        },
        read.unreadable);
    return read;
}

TEST(TraceStamps, TheHourAfterMidnightIsRead24Or00) {
    KELVARO_IN_TIME_ZONE("Europe/Paris");
    for (const std::string hour : {"24", "00"}) {
        SCOPED_TRACE(hour);
        const std::string csv =
            frameAt("2027-01-04 " + hour + ".15.00") + frameAt("2027-01-04 01.00.00") +
            frameAt("2027-01-04 23.59.59") + frameAt("2027-01-05 " + hour + ".00.00") +
            frameAt("2027-01-05 " + hour + ".59.59") + frameAt("2027-01-05 01.00.00");
        EXPECT_EQ(recordingKindOf(csv.substr(0, recordingHeadBytes), "kelvaroData.csv"),
                  RecordingKind::traceCsv);
        const Read read = readTimes(csv);
        EXPECT_EQ(read.unreadable.count, 0u) << read.unreadable.firstReason;
        EXPECT_EQ(read.times, (std::vector<std::string>{
                                  "2027-01-04T00:15:00+01:00", "2027-01-04T01:00:00+01:00",
                                  "2027-01-04T23:59:59+01:00", "2027-01-05T00:00:00+01:00",
                                  "2027-01-05T00:59:59+01:00", "2027-01-05T01:00:00+01:00"}));
    }
    // No other hour past 23.
    const Read read = readTimes(frameAt("2027-01-04 25.15.00"));
    EXPECT_TRUE(read.times.empty());
    EXPECT_NE(read.unreadable.firstReason.find("is no date and time"), std::string::npos)
        << read.unreadable.firstReason;
}

struct Change {
    const char* zone;
    const char* name;
    LocalTime at;  // in UTC
};

// Frames every ten minutes for two hours on either side of a change, and a second before and
// after it, written as this tool writes them, come back at their moments with their offsets.
TEST(TraceStamps, EachFrameComesBackAtItsMomentAcrossTheChanges) {
    const Change changes[] = {
        {"Europe/Paris", "autumn", {2026, 10, 25, 1, 0, 0}},
        {"Europe/Paris", "spring", {2027, 3, 28, 1, 0, 0}},
        {"America/New_York", "autumn", {2026, 11, 1, 6, 0, 0}},
        {"America/New_York", "spring", {2027, 3, 14, 7, 0, 0}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(std::string(change.zone) + " in " + change.name);
        KELVARO_IN_TIME_ZONE(change.zone);
        const std::int64_t at = unixSeconds(change.at);
        std::vector<std::int64_t> moments;
        for (std::int64_t k = 0; k <= 24; ++k) {
            moments.push_back(at - 7200 + 600 * k);
            if (k == 12) {
                moments.insert(moments.end() - 1, at - 1);
                moments.push_back(at + 1);
            }
        }
        std::string csv;
        std::vector<std::string> expected;
        for (const std::int64_t moment : moments) {
            const LocalTime time = localTimeOf(static_cast<std::time_t>(moment));
            csv += frameAt(traceTimestamp(time));
            expected.push_back(isoLocalTime(time));
        }
        const Read read = readTimes(csv);
        EXPECT_EQ(read.unreadable.count, 0u) << read.unreadable.firstReason;
        EXPECT_EQ(read.times, expected);
    }
}

// In the hour an autumn change repeats, a time is in the first pass unless the one before it
// lies past that moment: the clock has gone back. A spring change's skipped hour names no
// moment, and its frames are said, not placed.
TEST(TraceStamps, TheFileOrderTellsTheTwoPassesOfARepeatedHour) {
    const struct {
        const char* zone;
        const char* name;
        std::vector<const char*> stamps;
        std::vector<std::string> times;
        const char* unreadable;
    } cases[] = {
        {"Europe/Paris",
         "beginsInTheRepeatedHour",
         {"2026-10-25 02.30.00", "2026-10-25 02.45.00"},
         {"2026-10-25T02:30:00+02:00", "2026-10-25T02:45:00+02:00"},
         ""},
        {"Europe/Paris",
         "goesBackAtTheChange",
         {"2026-10-25 02.59.59", "2026-10-25 02.00.00", "2026-10-25 02.00.01",
          "2026-10-25 03.00.00"},
         {"2026-10-25T02:59:59+02:00", "2026-10-25T02:00:00+01:00", "2026-10-25T02:00:01+01:00",
          "2026-10-25T03:00:00+01:00"},
         ""},
        {"Europe/Paris",
         "stepsBackInTheSecondPass",
         {"2026-10-25 02.50.00", "2026-10-25 02.10.00", "2026-10-25 02.05.00"},
         {"2026-10-25T02:50:00+02:00", "2026-10-25T02:10:00+01:00", "2026-10-25T02:05:00+01:00"},
         ""},
        {"Europe/Paris",
         "aTimeTheClockSkipped",
         {"2027-03-28 01.59.59", "2027-03-28 02.30.00", "2027-03-28 03.00.00"},
         {"2027-03-28T01:59:59+01:00", "2027-03-28T03:00:00+02:00"},
         "line 5: the time \"2027-03-28 02.30.00\" does not exist in this machine's time zone: "
         "its clock went from 02:00 to 03:00 that day"},
        {"America/New_York",
         "goesBackAtTheChange",
         {"2026-11-01 01.59.00", "2026-11-01 01.00.00", "2026-11-01 01.30.00"},
         {"2026-11-01T01:59:00-04:00", "2026-11-01T01:00:00-05:00", "2026-11-01T01:30:00-05:00"},
         ""},
        {"America/New_York",
         "aTimeTheClockSkipped",
         {"2027-03-14 02.00.00"},
         {},
         "line 1: the time \"2027-03-14 02.00.00\" does not exist in this machine's time zone: "
         "its clock went from 02:00 to 03:00 that day"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.name);
        KELVARO_IN_TIME_ZONE(c.zone);
        std::string csv;
        for (const char* stamp : c.stamps) {
            csv += frameAt(stamp);
        }
        const Read read = readTimes(csv);
        EXPECT_EQ(read.times, c.times);
        EXPECT_EQ(read.unreadable.firstReason, c.unreadable);
    }
}

}  // namespace
}  // namespace kelvaro
