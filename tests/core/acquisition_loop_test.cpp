#include "acquisition/acquisition_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "acquisition/frame_parser.h"
#include "errors.h"
#include "frames.h"
#include "scripted_serial.h"
#include "serial/serial_port_error.h"

namespace kelvaro {
namespace {

using test::bytesOf;

// A port whose next read is set by the test, and which counts the calls made to it.
class ScriptedPort : public PollPort {
  public:
    std::vector<std::uint8_t> waiting;
    std::optional<int> waitingOverride;
    bool failRead = false;
    int calls = 0;

    int inputWaiting() override {
        ++calls;
        return waitingOverride.value_or(static_cast<int>(waiting.size()));
    }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override {
        ++calls;
        if (failRead) {
            throw SerialPortError("Input/output error", 5);
        }
        const std::size_t count = std::min(into.size(), waiting.size());
        std::copy_n(waiting.begin(), count, into.begin());
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(count));
        return count;
    }
};

class AcquisitionLoopTest : public testing::Test {
  protected:
    void poll(const std::string& bytes) {
        port.waiting = bytesOf(bytes);
        loop.readingDataFromComPort(&port);
    }
    std::string trameText() const { return {loop.trameBuffer().begin(), loop.trameBuffer().end()}; }

    Phases phases;
    TempoData trace;
    FixedClock clock{LocalTime{2024, 5, 2, 14, 3, 7}};
    AcquisitionLoop loop{phases, trace, clock};
    ScriptedPort port;
};

TEST_F(AcquisitionLoopTest, NotConnectedMakesNoSerialCall) {
    loop.readingDataFromComPort(nullptr);
    EXPECT_EQ(port.calls, 0);
    EXPECT_EQ(loop.bytesWaiting(), 0);
}

TEST_F(AcquisitionLoopTest, OneFrameIsTracedAndStored) {
    poll(test::starFrame);
    EXPECT_EQ(trameText(), test::starFrame);
    EXPECT_EQ(loop.bytesWaiting(), static_cast<std::int64_t>(test::starFrame.size()));
    EXPECT_EQ(phases.phase1.size(), 1u);
    EXPECT_EQ(phases.sum.size(), 1u);
    EXPECT_EQ(trace.timestampedText.substr(0, 24), "2024-05-02 14.03.07, A,S");
}

TEST_F(AcquisitionLoopTest, OnlyTheLastOfTwoFramesIsUsed) {
    const std::string second = test::deltaFrame;
    poll(test::starFrame + second);
    EXPECT_EQ(trameText(), second);
    ASSERT_EQ(phases.phase1.size(), 1u);
    EXPECT_EQ(phases.phase1.at(0).mode, "D");
    EXPECT_EQ(trace.rawText.find("A,S"), std::string::npos);
}

TEST_F(AcquisitionLoopTest, ReadWithoutACompleteFrameEmptiesTheBufferAndStoresNothing) {
    poll(test::starFrame);
    poll(test::starFrame.substr(0, 70));
    EXPECT_TRUE(loop.trameBuffer().empty());
    EXPECT_EQ(loop.carry(), bytesOf(test::starFrame.substr(0, 70)));
    EXPECT_EQ(phases.phase1.size(), 1u);
    EXPECT_EQ(trace.rawText,
              "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
              "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
              "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
              "ABC,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n");
}

TEST_F(AcquisitionLoopTest, ReadEndingInsideTheNextFirstLineKeepsItInTheBufferOnly) {
    poll(test::starFrame + "A,S,23");
    EXPECT_EQ(trameText(), test::starFrame + "A,S,23");
    EXPECT_EQ(phases.phase1.size(), 1u);
    EXPECT_EQ(trace.rawText.back(), '\n');
    poll(test::starFrame);
    EXPECT_EQ(trace.timestampedText.find("23"
                                         "2024"),
              std::string::npos);
    EXPECT_EQ(std::count(trace.timestampedText.begin(), trace.timestampedText.end(), '\n'), 8);
}

TEST_F(AcquisitionLoopTest, NothingWaitingOrAnErrorCountLeavesTheBufferAsItWas) {
    poll(test::starFrame);
    for (int waiting : {0, -2}) {
        port.waitingOverride = waiting;
        port.calls = 0;
        loop.readingDataFromComPort(&port);
        EXPECT_EQ(port.calls, 1) << "no read after a count of " << waiting;
        EXPECT_EQ(loop.bytesWaiting(), waiting);
        EXPECT_EQ(trameText(), test::starFrame);
    }
}

TEST_F(AcquisitionLoopTest, ReadErrorEndsThePollAndKeepsTheBuffer) {
    poll(test::starFrame);
    port.failRead = true;
    EXPECT_THROW(poll(test::deltaFrame), SerialPortError);
    EXPECT_EQ(trameText(), test::starFrame);
    EXPECT_EQ(phases.phase1.size(), 1u);
}

TEST_F(AcquisitionLoopTest, ByteAboveAsciiInTheFrameFillsTheBufferButTracesAndStoresNothing) {
    const std::string frame = "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\xB0\n" +
                              test::starFrame.substr(test::starFrame.find('B'));
    EXPECT_THROW(poll(frame), FormatError);
    EXPECT_EQ(trameText(), frame);
    EXPECT_TRUE(trace.rawText.empty());
    EXPECT_TRUE(phases.phase1.empty());
}

TEST_F(AcquisitionLoopTest, MalformedNumberLeavesTheTraceCompleteAndEarlierLinesStored) {
    std::string frame = test::starFrame;
    frame.replace(frame.find("2298"), 4, "22-8");
    EXPECT_THROW(poll(frame), FormatError);
    EXPECT_EQ(trace.rawText.size(), frame.size() + 2);
    EXPECT_EQ(phases.phase1.size(), 1u);
    EXPECT_TRUE(phases.phase2.empty());
}

// A frame that the reads cut anywhere is decoded once whole, exactly as if one read had held it.
struct SplitCase {
    const char* name;
    std::vector<std::string> reads;
    std::size_t framesStored;

    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class FrameCutAcrossPolls : public testing::TestWithParam<SplitCase> {};

std::vector<std::string> cutAt(const std::string& text, std::vector<std::size_t> cuts) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        pieces.push_back(text.substr(from, cut - from));
        from = cut;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

std::vector<std::string> byteByByte(const std::string& text) {
    std::vector<std::string> pieces;
    for (char c : text) {
        pieces.emplace_back(1, c);
    }
    return pieces;
}

// A star frame whose first line is padded (leading zeros of its window) to size bytes in all.
std::string frameWithFirstLineOf(std::size_t size) {
    const std::string start = "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,";
    const std::string window = std::string(size - start.size() - 3, '0') + "10";
    return start + window + "\n" + test::starFrame.substr(test::starFrame.find('B'));
}

TEST_P(FrameCutAcrossPolls, IsDecodedOnceWhole) {
    Phases phases;
    TempoData trace;
    const FixedClock clock{LocalTime{2024, 5, 2, 14, 3, 7}};
    AcquisitionLoop loop{phases, trace, clock};
    ScriptedPort port;
    for (const std::string& read : GetParam().reads) {
        port.waiting = bytesOf(read);
        try {
            loop.readingDataFromComPort(&port);
        } catch (const FormatError&) {
            // The garbage cases meet malformed lines on their way; the frames must still come.
        }
    }
    ASSERT_EQ(phases.phase1.size(), GetParam().framesStored);
    ASSERT_EQ(phases.sum.size(), GetParam().framesStored);
    if (GetParam().framesStored > 0) {
        Phases whole;
        saveThreePhasesData(whole, bytesOf(test::starFrame));
        EXPECT_EQ(phases.phase1.back(), whole.phase1.back());
        EXPECT_EQ(phases.sum.back(), whole.sum.back());
        EXPECT_EQ(trace.rawText.substr(trace.rawText.size() - test::starFrame.size() - 2),
                  "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
                  "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
                  "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
                  "ABC,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n");
    }
}

const std::string frame = test::starFrame;
const std::size_t secondLine = frame.find('B');

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameCutAcrossPolls,
    testing::Values(
        SplitCase{"inTheFirstLine", cutAt(frame, {10}), 1},
        SplitCase{"rightAfterTheA", cutAt(frame, {1}), 1},
        SplitCase{"atALineEnd", cutAt(frame, {secondLine}), 1},
        SplitCase{"beforeTheLastLineFeed", cutAt(frame, {frame.size() - 1}), 1},
        SplitCase{"inThree", cutAt(frame, {20, 120}), 1},
        SplitCase{"withEmptyReadsBetween", {frame.substr(0, 30), "", frame.substr(30)}, 1},
        SplitCase{"byteByByte", byteByByte(frame), 1},
        SplitCase{"afterAFrameInTheSameRead", {frame + frame.substr(0, 30), frame.substr(30)}, 2},
        // Past its first line, the next frame hides the complete one before it from the
        // boundary rule; only the newer frame is kept, once whole.
        SplitCase{"pastTheFirstLineOfTheNext", {frame + frame.substr(0, 70), frame.substr(70)}, 1},
        SplitCase{"aTailThenAFrame", {frame + "A,S,23", frame}, 2},
        SplitCase{"aLoneTailThenAFrame", {"A,S,23", frame}, 1},
        SplitCase{"garbageBeforeTheA", {"B\nC,xx\n" + frame.substr(0, 60), frame.substr(60)}, 1},
        SplitCase{
            "garbageWithAnABeforeTheFrame", {"zzAzz" + frame.substr(0, 60), frame.substr(60)}, 1},
        SplitCase{"startThatNeverEnds", {frame.substr(0, 60), frame.substr(0, 60)}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AcquisitionLoopTest, EveryCutOfAFrameInTwoIsDecoded) {
    for (std::size_t cut = 1; cut < test::starFrame.size(); ++cut) {
        poll(test::starFrame.substr(0, cut));
        poll(test::starFrame.substr(cut));
        ASSERT_EQ(phases.phase1.size(), std::min<std::size_t>(cut, 21)) << "cut at " << cut;
        ASSERT_EQ(phases.sum.size(), phases.phase1.size()) << "cut at " << cut;
    }
}

// The carry is bounded: a frame whose cut-off start is longer than 4096 bytes is lost, one of
// exactly 4096 bytes is kept.
TEST_F(AcquisitionLoopTest, CarriesAFrameStartOfAtMost4096Bytes) {
    for (std::size_t carried : {AcquisitionLoop::maxCarry, AcquisitionLoop::maxCarry + 1}) {
        const std::string longFrame = frameWithFirstLineOf(carried + 1);
        poll(longFrame.substr(0, carried));
        poll(longFrame.substr(carried));
        EXPECT_EQ(phases.phase1.size(), carried == AcquisitionLoop::maxCarry ? 1u : 0u)
            << carried << " bytes carried";
        EXPECT_TRUE(loop.carry().empty());
        phases = Phases{};
    }
}

TEST_F(AcquisitionLoopTest, ATailOfTheNextFrameIsCarriedOnlyWhenItBeginsWithA) {
    poll(test::starFrame + "A,S,23");
    EXPECT_EQ(loop.carry(), bytesOf("A,S,23"));
    poll(test::starFrame + ",S,23");
    EXPECT_TRUE(loop.carry().empty());
}

TEST_F(AcquisitionLoopTest, AStartFollowedByAFrameWorthOfMarkersIsNotCarried) {
    EXPECT_THROW(poll("A,S,1\nB\nC\nT\n"), FormatError);  // seven markers, yet no frame
    poll("A\nB\nC\nT\nBB");  // eight after the last A: no frame start at all
    EXPECT_TRUE(loop.carry().empty());
}

TEST_F(AcquisitionLoopTest, AFailedReadKeepsTheCarry) {
    poll(test::starFrame.substr(0, 70));
    port.failRead = true;
    EXPECT_THROW(poll(test::starFrame.substr(70)), SerialPortError);
    port.failRead = false;
    poll(test::starFrame.substr(70));
    EXPECT_EQ(phases.phase1.size(), 1u);
}

// A port connected again begins a new stream: what an earlier connection left cut off is not
// joined to the first bytes of the new one.
TEST_F(AcquisitionLoopTest, ANewConnectionDropsTheCarry) {
    auto log = std::make_shared<test::PortLog>();
    SerialportSelected selected;
    selected.port = std::make_unique<test::ScriptedPort>("/dev/ttyUSB0", log, false);
    selected.isConnected = true;
    selected.connections = 1;
    log->incoming = test::starFrame.substr(0, 70);
    loop.readingDataFromComPort(selected);
    EXPECT_FALSE(loop.carry().empty());
    ++selected.connections;
    log->incoming = test::starFrame.substr(70);
    loop.readingDataFromComPort(selected);
    EXPECT_TRUE(phases.phase1.empty());
}

}  // namespace
}  // namespace kelvaro
