/*
 * Checks how the words after the record command become RecordOptions, and how wrong ones are
 * refused with std::invalid_argument, in places down to the exact message. The last test is apart
 * from these: it checks the local time text with its UTC offset by moving the whole process from
 * one time zone to another.
 */
#include "record_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "text/iso_time.h"

namespace kelvaro::cli {
namespace {

TEST(RecordOptions, ReadsEveryOption) {
    const RecordOptions options = parseRecordOptions(
        {"--port", "/dev/ttyUSB0", "--baud", "9600", "--period", "0", "--csv", "t.csv", "--jsonl"});
    EXPECT_EQ(options.port, "/dev/ttyUSB0");
    EXPECT_EQ(options.baud, 9600);
    EXPECT_EQ(options.periodSeconds, 0);
    EXPECT_EQ(options.csvPath, "t.csv");
    EXPECT_TRUE(options.jsonl);
    // Without --period the wait is 1 second; the 0 above is a value of its own, not a sign that
    // none was given.
    EXPECT_EQ(parseRecordOptions({"--port", "COM3", "--jsonl"}).periodSeconds, 1);
}

TEST(RecordOptions, RefusesWhatItDoesNotTake) {
    // A port with nowhere to write is refused too, as the last call shows, and 2147484 is one more
    // than the longest period taken.
    const std::vector<std::vector<std::string>> calls = {{},
                                                         {"--baud", "9600"},
                                                         {"--port", "COM3", "--period", "-1"},
                                                         {"--port", "COM3", "--period", "1.5"},
                                                         {"--port", "COM3", "--period", "2147484"},
                                                         {"--port", "COM3", "--baud", "0"},
                                                         {"--port"},
                                                         {"--port", "COM3", "--verbose"},
                                                         {"--port", "COM3"}};
    for (const auto& call : calls) {
        EXPECT_THROW(parseRecordOptions(call), std::invalid_argument);
    }
}

// A word astray is not said back: it may be a password that follows no option.
TEST(RecordOptions, AWordAstrayIsNotSaidBack) {
    // "S3cret" follows a value, not an option. The whole message is compared, so the word cannot
    // appear anywhere in it.
    try {
        parseRecordOptions(
            {"--port", "COM3", "--mqtt", "mqtt://lab", "--mqtt-user", "bench3", "S3cret"});
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(),
                     "a word that follows no option: each value goes right after its "
                     "option");
    }
}

// A period past the timer's range would overflow the wait and spin a core.
TEST(RecordOptions, SaysHowLongAPeriodMayBe) {
    // 2147483 seconds are 2,147,483,000 ms, within a signed 32-bit integer's 2,147,483,647; one
    // second more would pass it.
    EXPECT_EQ(
        parseRecordOptions({"--port", "COM3", "--jsonl", "--period", "2147483"}).periodSeconds,
        2147483);
    try {
        parseRecordOptions({"--port", "COM3", "--jsonl", "--period", "10000000000"});
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(),
                     "--period takes a whole number from 0 to 2147483, not \"10000000000\"");
    }
}

TEST(IsoLocalTime, WritesTheOffsetWithAColon) {
    setenv("TZ", "Europe/Paris", 1);
    // tzset() makes the C library take up the changed TZ before the next conversion.
    tzset();
    // 2 May 2024, 12:03:07 UTC is 14:03:07 in Paris, in summer time.
    EXPECT_EQ(isoLocalTime(1714651387), "2024-05-02T14:03:07+02:00");
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(isoLocalTime(1714651387), "2024-05-02T12:03:07+00:00");
    // West of UTC, on the other side of a new year, and half an hour off.
    setenv("TZ", "America/New_York", 1);
    tzset();
    EXPECT_EQ(isoLocalTime(1704074400), "2023-12-31T21:00:00-05:00");
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    // This moment is 20:00 UTC on 31 December; 5 hours 30 minutes more reach the new year.
    EXPECT_EQ(isoLocalTime(1704052800), "2024-01-01T01:30:00+05:30");
    // TZ belongs to the whole process: left set, it would put later tests in this zone.
    unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace kelvaro::cli
