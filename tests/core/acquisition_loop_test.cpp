#include "acquisition/acquisition_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "errors.h"
#include "frames.h"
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

TEST_F(AcquisitionLoopTest, ByteAboveAsciiFillsTheBufferButTracesAndStoresNothing) {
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

}  // namespace
}  // namespace kelvaro
