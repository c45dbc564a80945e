/*
 * Checks how received bytes become the two growing texts of a trace, one as received but for the
 * letter T written as ABC, the other with the poll's time before every line. The Trace tests feed
 * bytes through saveDataIntoTempoClass and look at the texts afterwards. What follows the last
 * line feed is ignored, while a byte above ASCII before it makes the call throw and leaves both
 * texts unchanged.
 */
#include "acquisition/trace.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "frames.h"

namespace kelvaro {
namespace {

constexpr LocalTime pollTime{2024, 5, 2, 14, 3, 7};

TEST(Trace, StampsEveryLineLetterAndWritesTheSumLetterAsABC) {
    TraceText trace;
    saveDataIntoTempoClass(trace, test::bytesOf("A,S,2301\nB,S,2298\nC,S,2305\nT,S,2301\n"),
                           pollTime);
    EXPECT_EQ(trace.rawText, "A,S,2301\nB,S,2298\nC,S,2305\nABC,S,2301\n");
    EXPECT_EQ(trace.timestampedText,
              "2024-05-02 14.03.07, A,S,2301\n"
              "2024-05-02 14.03.07, B,S,2298\n"
              "2024-05-02 14.03.07, C,S,2305\n"
              "2024-05-02 14.03.07, ABC,S,2301\n");
}

TEST(Trace, OnlyGrows) {
    TraceText trace;
    trace.rawText = "earlier\n";
    trace.timestampedText = "stamped earlier\n";
    // A single line is enough, without a whole frame, and at 00:15 its stamp shows hour 24.
    saveDataIntoTempoClass(trace, test::bytesOf("T,D,1\n"), {2024, 5, 3, 0, 15, 9});
    EXPECT_EQ(trace.rawText, "earlier\nABC,D,1\n");
    EXPECT_EQ(trace.timestampedText, "stamped earlier\n2024-05-03 24.15.09, ABC,D,1\n");
}

// A cut-off beginning of the next frame stays out of the trace, so that the next poll's lines
// are not glued to it.
TEST(Trace, LeavesOutWhatFollowsTheLastLineFeed) {
    TraceText trace;
    saveDataIntoTempoClass(trace, test::bytesOf(test::starFrame + "A,S,23"), pollTime);
    saveDataIntoTempoClass(trace, test::bytesOf(test::starFrame), pollTime);
    EXPECT_EQ(trace.rawText.find("23A,S"), std::string::npos);
    // Each whole frame grows by two bytes, as its one T becomes ABC; the six bytes of the cut-off
    // A,S,23 must not count.
    EXPECT_EQ(trace.rawText.size(), 2 * (test::starFrame.size() + 2));
    EXPECT_EQ(trace.rawText.back(), '\n');
}

TEST(Trace, RefusesBytesThatAreNotAsciiAndAppendsNothing) {
    std::string frame = test::starFrame;
    frame[frame.find("2298")] = '\xB0';
    TraceText trace;
    // Both texts start with something in them, so an append to either before the throw would show.
    trace.rawText = trace.timestampedText = "kept";
    EXPECT_THROW(saveDataIntoTempoClass(trace, test::bytesOf(frame), pollTime), FormatError);
    EXPECT_EQ(trace.rawText, "kept");
    EXPECT_EQ(trace.timestampedText, "kept");
}

// The cut-off start of the next frame is judged with its own frame, at the next poll.
TEST(Trace, IgnoresAByteAboveAsciiAfterTheLastLineFeed) {
    TraceText trace;
    saveDataIntoTempoClass(trace, test::bytesOf(test::starFrame + "A,\xB0"), pollTime);
    EXPECT_EQ(trace.rawText.size(), test::starFrame.size() + 2);
}

TEST(Trace, KeepsACarriageReturnAsReceived) {
    TraceText trace;
    saveDataIntoTempoClass(trace, test::bytesOf("A,S,1\r\n"), pollTime);
    EXPECT_EQ(trace.rawText, "A,S,1\r\n");
}

TEST(TraceStamp, IsMadeAgainOnlyWhenTheTimeChanges) {
    TraceStamp stamp;
    const std::string_view first = stamp.at(pollTime);
    EXPECT_EQ(first, "2024-05-02 14.03.07, ");
    // Addresses are compared because equal texts would also come from a stamp built anew in
    // another string.
    EXPECT_EQ(stamp.at(pollTime).data(), first.data());
    EXPECT_EQ(stamp.at({2024, 5, 3, 0, 15, 9}), "2024-05-03 24.15.09, ");
}

}  // namespace
}  // namespace kelvaro
