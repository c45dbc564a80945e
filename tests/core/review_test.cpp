// The review of an opened recording: its cursor, moved by the user or played against a clock,
// and what the window says of it.
#include <gtest/gtest.h>

#include "temporary_folder.h"
#include "text/iso_time.h"
#include "time_zone.h"
#include "views/review_cursor.h"
#include "views/review_texts.h"
#include "views/timeline_coverage.h"

namespace kelvaro {
namespace {

constexpr std::int64_t start = 1'797'000'000;

// 50 readings a second apart, an hour's gap, 50 more: the last at start + 3699.
class ReviewCursorTest : public ::testing::Test {
  protected:
    ReviewCursorTest() : store_(folder_ / "readings") {
        for (std::int64_t i = 0; i < 100; ++i) {
            StoredReading reading;
            reading.time = start + i + (i >= 50 ? 3600 : 0);
            reading.values[0] = 2300 + i;
            store_.append(reading);
        }
    }
    test::TemporaryFolder folder_;
    ReadingsStore store_;
};

TEST_F(ReviewCursorTest, MovesWithinTheRecording) {
    ReviewCursor cursor(store_);
    EXPECT_EQ(cursor.index(), 99u);
    cursor.step(1);
    EXPECT_EQ(cursor.index(), 99u);
    cursor.step(-120);
    EXPECT_EQ(cursor.index(), 0u);
    cursor.moveTo(500);
    EXPECT_EQ(cursor.index(), 99u);
    cursor.jumpTo(start + 49);
    EXPECT_EQ(cursor.index(), 49u);
    cursor.jumpTo(start + 1000);  // in the gap: the first reading after it
    EXPECT_EQ(cursor.index(), 50u);
    cursor.jumpTo(start + 99'999);
    EXPECT_EQ(cursor.index(), 99u);
}

// Played from the end, it starts again at the first reading; at 600× it crosses the hour's gap
// in 6 s and reaches the last reading 3699 s / 600 after it started.
TEST_F(ReviewCursorTest, PlaysOnAClockAndStopsAtTheEnd) {
    ReviewCursor cursor(store_);
    cursor.play(600, 10'000);
    EXPECT_EQ(cursor.index(), 0u);
    EXPECT_FALSE(cursor.advance(10'001));
    EXPECT_TRUE(cursor.advance(10'050));  // 30 s of the recording
    EXPECT_EQ(cursor.index(), 30u);
    EXPECT_TRUE(cursor.advance(10'100));
    EXPECT_EQ(cursor.index(), 49u);        // into the gap
    EXPECT_FALSE(cursor.advance(16'083));  // start + 3649.8 s
    EXPECT_TRUE(cursor.advance(16'084));   // start + 3650.4 s: the gap crossed
    EXPECT_EQ(cursor.index(), 50u);
    cursor.advance(10'000 + 3699'000 / 600 - 1);
    EXPECT_EQ(cursor.index(), 98u);
    EXPECT_TRUE(cursor.playing());
    cursor.advance(10'000 + 3699'000 / 600 + 1);
    EXPECT_EQ(cursor.index(), 99u);
    EXPECT_FALSE(cursor.playing());

    cursor.moveTo(10);
    cursor.play(1, 0);
    cursor.advance(2'000);
    EXPECT_EQ(cursor.index(), 12u);
    cursor.step(1);  // a move by hand stops playing
    EXPECT_FALSE(cursor.playing());
    EXPECT_FALSE(cursor.advance(60'000));
}

// The readings cover the track but for the hour without a frame, however few of them a column
// holds.
TEST_F(ReviewCursorTest, TheTimelineLeavesOnlyTheGapEmpty) {
    const std::vector<bool> wide = timelineCoverage(store_, 37'000);  // a reading every 10 columns
    EXPECT_EQ(std::count(wide.begin(), wide.begin() + 491, true), 491);
    EXPECT_EQ(std::count(wide.begin() + 491, wide.begin() + 36'500, true), 0);
    EXPECT_EQ(std::count(wide.begin() + 36'500, wide.begin() + 36'991, true), 491);
    const std::vector<bool> narrow = timelineCoverage(store_, 37);
    EXPECT_EQ(narrow, std::vector<bool>({true,  false, false, false, false, false, false, false,
                                         false, false, false, false, false, false, false, false,
                                         false, false, false, false, false, false, false, false,
                                         false, false, false, false, false, false, false, false,
                                         false, false, false, false, true}));
}

// Kept under UTC, read in Paris: the machine's time, as the charts say it; in the hour that
// autumn repeats, with the offset.
TEST(ReviewTexts, TheCursorIsSaidInTheMachinesZone) {
    KELVARO_IN_TIME_ZONE("Europe/Paris");
    EXPECT_EQ(reviewTitle("kelvaroData-2026-12-17 09.14.csv", LocalTime{2026, 12, 17, 14, 3, 7, 60},
                          1204, 86'400),
              "kelvaroData-2026-12-17 09.14.csv \u00B7 2026-12-17 14:03:07, reading 1,204 of "
              "86,400");
    EXPECT_EQ(reviewTitle("run.ktrace", LocalTime{2026, 12, 17, 13, 41, 2, 0}, 1, 2),
              "run.ktrace \u00B7 2026-12-17 14:41:02, reading 1 of 2");
    EXPECT_EQ(reviewTitle("run.ktrace", LocalTime{2026, 10, 25, 1, 30, 0, 0}, 1, 2),
              "run.ktrace \u00B7 2026-10-25 02:30:00 +01:00, reading 1 of 2");
}

TEST(ReviewTexts, SayTheFileTheCursorAndTheLiveStatus) {
    EXPECT_EQ(liveStatus("Connected to /dev/ttyACM0"), "live: Connected to /dev/ttyACM0");
    EXPECT_EQ(openingText("run.csv", 12'345), "Opening run.csv\u2026 12,345 readings read");
    EXPECT_EQ(openingText("run.csv", 1), "Opening run.csv\u2026 1 reading read");
    RecordingContent content;
    EXPECT_EQ(recordingBanner(content), "");
    content.unreadable.add(1204, 57, "line 1,204: the voltage \"23x\" is not a number");
    EXPECT_EQ(recordingBanner(content), "57 lines could not be read (the first at line 1,204)");
    content.backInTime = {3, 9, start, 60};
    EXPECT_EQ(recordingBanner(content),
              "57 lines could not be read (the first at line 1,204) \u00B7 3 readings go back in "
              "time from the one before (the first: reading 9, at " +
                  isoLocalTime(localTimeAtOffset(start, 60)) + ")");
    RecordingContent journal;
    journal.kind = RecordingKind::journal;
    journal.damagedRecords = 1;
    EXPECT_EQ(recordingBanner(journal), "1 damaged record skipped");
    journal.backInTime = {3, 9, start, 60};
    EXPECT_EQ(recordingBanner(journal),
              "3 readings go back in time from the one before (the first: reading 9, at " +
                  isoLocalTime(localTimeAtOffset(start, 60)) + ") \u00B7 1 damaged record skipped");
    EXPECT_EQ(speedText(600), "600\u00D7");
}

}  // namespace
}  // namespace kelvaro
