#include "acquisition/trace.h"

#include <gtest/gtest.h>

#include "acquisition/trace_escapes.h"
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

// A frame with a byte above 127 is traced as it came, its bytes escaped and each of its lines
// marked as not stored, one field more than a frame line: the Debug screen and the CSV show what
// came and that it was refused. Its line letters are stamped as any frame's, and an escape holds
// none of them.
TEST(Trace, AFrameWithAByteAbove127IsTracedEscapedAndMarkedAsNotStored) {
    const struct {
        const char* name;
        std::string frame;
        std::string raw;
        std::string stamped;
    } cases[] = {
        {"aDigit",
         "A,S,23\xE6"
         "1\nB,S,2\nC,S,3\nT,S,4\n",
         "A,S,23<e6>1,not stored\nB,S,2,not stored\nC,S,3,not stored\nABC,S,4,not stored\n",
         "2024-05-02 14.03.07, A,S,23<e6>1,not stored\n"
         "2024-05-02 14.03.07, B,S,2,not stored\n"
         "2024-05-02 14.03.07, C,S,3,not stored\n"
         "2024-05-02 14.03.07, ABC,S,4,not stored\n"},
        // Hex digits a to f are written small: "<ab>" is no line letter to stamp.
        {"hexDigitsThatAreLetters", "A,\xAB\nT,\xBC\n", "A,<ab>,not stored\nABC,<bc>,not stored\n",
         "2024-05-02 14.03.07, A,<ab>,not stored\n2024-05-02 14.03.07, ABC,<bc>,not stored\n"},
        // Every "<" begins an escape, so that "<e6>" sent as four characters reads apart.
        {"aLessThanSignAndControlBytes", "A,<e6>\xFF\r\n", "A,<3c>e6><ff><0d>,not stored\n",
         "2024-05-02 14.03.07, A,<3c>e6><ff><0d>,not stored\n"},
    };
    for (const auto& c : cases) {
        TraceText trace;
        saveDataIntoTempoClass(trace, test::bytesOf(c.frame), pollTime);
        EXPECT_EQ(trace.rawText, c.raw) << c.name;
        EXPECT_EQ(trace.timestampedText, c.stamped) << c.name;
    }
}

// The check that keeps such a frame out of the history names the line and the byte.
TEST(Trace, RequireAsciiNamesTheLineAndTheByte) {
    EXPECT_NO_THROW(requireAscii(test::bytesOf(test::starFrame)));
    std::string frame = test::starFrame;
    frame[frame.find("2298")] = '\xB0';
    try {
        requireAscii(test::bytesOf(frame));
        FAIL() << "a byte above 127 passed";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "line 2 holds the byte 0xB0, which is not ASCII");
    }
}

TEST(TraceEscapes, EveryByteThatIsNoPrintableAsciiIsOneFencedEscape) {
    const struct {
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"A,S,230", "A,S,230"},
        {"\xE6"
         "f",
         "<e6>f"},  // two bytes, never one
        {std::string("\x00\n\r\t\x7F", 5), "<00><0a><0d><09><7f>"},
        {"<", "<3c>"},
        {">", ">"},
        {"\xFF\x80", "<ff><80>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapedDeviceBytes(test::bytesOf(c.bytes)), c.shown) << c.shown;
    }
    EXPECT_TRUE(isNotStoredLine("2024-05-02 14.03.07, A,S,23<e6>1,not stored"));
    EXPECT_FALSE(
        isNotStoredLine("2024-05-02 14.03.07, A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10"));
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
