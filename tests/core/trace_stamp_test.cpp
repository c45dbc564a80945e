// The times of a trace CSV's lines, which carry no offset: the hour after midnight written 24 by
// this tool or 00 by others, in the first line (which tells the file's kind) and after it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "acquisition/trace.h"
#include "frames.h"
#include "recordings/recording_kind.h"
#include "recordings/trace_csv_reader.h"
#include "text/iso_time.h"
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
        in,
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

}  // namespace
}  // namespace kelvaro
