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
    // Bytes the device has sent and nobody has read yet; a read takes them from the front, so what
    // does not fit stays for the next read.
    std::vector<std::uint8_t> waiting;
    // When set, inputWaiting reports this in place of the real size, which lets a test produce a
    // zero or negative count whatever waiting holds.
    std::optional<int> waitingOverride;
    bool failRead = false;
    // Counts size queries and reads together, so a value of 1 after a poll means that the loop
    // asked for the count and did not go on to read.
    int calls = 0;

    int inputWaiting() override {
        ++calls;
        return waitingOverride.value_or(static_cast<int>(waiting.size()));
    }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override {
        ++calls;
        // Throws before waiting is touched, so a failed read consumes no bytes.
        if (failRead) {
            throw SerialPortError("Input/output error", 5);
        }
        // The smaller of the two sizes keeps the copy inside both buffers. With 193 bytes waiting
        // and room for 100, it returns 100 and leaves 93.
        const std::size_t count = std::min(into.size(), waiting.size());
        std::copy_n(waiting.begin(), count, into.begin());
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(count));
        return count;
    }
};

class AcquisitionLoopTest : public testing::Test {
  protected:
    // Runs one whole poll. The assignment replaces what is still waiting, so bytes left by an
    // earlier failed read are gone unless the test passes them again.
    void poll(const std::string& bytes) {
        port.waiting = bytesOf(bytes);
        loop.readingDataFromComPort(&port);
    }
    std::string trameText() const { return {loop.trameBuffer().begin(), loop.trameBuffer().end()}; }
    // Gives the next round of a loop inside a test a fresh start without a new AcquisitionLoop.
    // The history is left alone, so its counts go on adding up over the rounds.
    void dropCarryAndTrace() {
        loop.dropCarry();
        trace = TraceText{};
    }
    // Collects the messages of the last poll only; an empty result means that no frame of that
    // poll was found malformed.
    std::vector<std::string> malformed() const {
        std::vector<std::string> messages;
        for (const auto& e : loop.lastPoll().malformed) {
            messages.push_back(e.what());
        }
        return messages;
    }

    // Members are built in the order of declaration, and loop is built from the three above it, so
    // phases, trace and clock must stay before it.
    Phases phases;
    TraceText trace;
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
    // The first 24 characters are 19 of date and time, the two of the separator, and the "A,S"
    // that opens the frame. The time comes from FixedClock, so the text is the same on each run.
    EXPECT_EQ(trace.timestampedText.substr(0, 24), "2024-05-02 14.03.07, A,S");
}

// The screens show the newest reading of a poll; the trace keeps every frame of it.
TEST_F(AcquisitionLoopTest, TheHistoryTakesTheNewestOfTwoFramesAndTheTraceBoth) {
    const std::string second = test::deltaFrame;
    poll(test::starFrame + second);
    EXPECT_EQ(trameText(), second);
    ASSERT_EQ(phases.phase1.size(), 1u);
    EXPECT_EQ(phases.phase1.at(0).mode, "D");
    // Builds the raw trace expected for a frame: its fourth line begins with T, which the trace
    // writes as ABC. The search includes the line feed so that only a T at the start of a line
    // matches, and the + 1 steps over it.
    const auto raw = [](std::string frame) {
        return frame.replace(frame.find("\nT,") + 1, 1, "ABC");
    };
    EXPECT_EQ(trace.rawText, raw(test::starFrame) + raw(second));
}

TEST_F(AcquisitionLoopTest, ReadWithoutACompleteFrameEmptiesTheBufferAndStoresNothing) {
    poll(test::starFrame);
    // The first line takes 47 bytes, so a cut at 70 falls 23 bytes into the second. The poll has
    // no whole frame, which empties the buffer although the previous one had filled it.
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

// What follows the frame is the start of the next one: carried, never traced with this frame.
TEST_F(AcquisitionLoopTest, ReadEndingInsideTheNextFrameKeepsItOutOfTheBuffer) {
    // One tail stops inside the first line, the other has passed a whole line, so a line feed in
    // the tail is not enough to have it taken for part of the frame.
    for (const std::string next :
         {"A,S,23", "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\nB,S"}) {
        poll(test::starFrame + next);
        EXPECT_EQ(trameText(), test::starFrame);
        EXPECT_EQ(loop.carry(), bytesOf(next));
        EXPECT_EQ(trace.rawText.back(), '\n');
        // Without this the second round would begin with the first tail in its carry, and the
        // check of the last traced byte could be met by text from the round before.
        dropCarryAndTrace();
    }
    // Each of the two rounds stored one frame, since the history was not reset between them.
    EXPECT_EQ(phases.phase1.size(), 2u);
}

TEST_F(AcquisitionLoopTest, NothingWaitingOrAnErrorCountLeavesTheBufferAsItWas) {
    poll(test::starFrame);
    for (int waiting : {0, -2}) {
        port.waitingOverride = waiting;
        // The poll above already made calls; counting from zero leaves those of this round alone.
        port.calls = 0;
        loop.readingDataFromComPort(&port);
        EXPECT_EQ(port.calls, 1) << "no read after a count of " << waiting;
        // The count is passed on as the port gave it, so a negative one shows up as -2 and is not
        // turned into 0.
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

// The Debug screen is where a user looks for what went wrong: such a frame is traced, escaped
// and marked, and never stored; the frames around it are stored as ever.
TEST_F(AcquisitionLoopTest, AFrameWithAByteAbove127IsTracedMarkedAndNotStored) {
    const std::string frame = "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\xB0\n" +
                              test::starFrame.substr(test::starFrame.find('B'));
    poll(test::starFrame + frame + test::starFrame);
    EXPECT_EQ(malformed(),
              std::vector<std::string>{"line 1 holds the byte 0xB0, which is not ASCII"});
    EXPECT_EQ(loop.lastPoll().framesStored, 2u);
    EXPECT_EQ(trace.rawText.find('\xB0'), std::string::npos);
    const std::string marked =
        "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10<b0>,not stored\n"
        "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10,not stored\n";
    EXPECT_EQ(trace.rawText.substr(test::starFrame.size() + 2, marked.size()), marked);
    EXPECT_EQ(trace.timestampedText.find("2024-05-02 14.03.07, A,S,2301,52,-15,1150,-300,1140,"
                                         "-310,987,-78,10<b0>,not stored\n"),
              4 * std::string("2024-05-02 14.03.07, ").size() + test::starFrame.size() + 2);
    for (const auto* list : {&phases.phase1, &phases.phase2, &phases.phase3, &phases.sum}) {
        EXPECT_EQ(list->size(), 1u);
    }
    EXPECT_EQ(phases.phase1.back().voltage, 230.1);
}

// The trace shows what came, so that a user sees what was wrong; the history gets nothing of it.
TEST_F(AcquisitionLoopTest, AMalformedFrameIsTracedWholeAndStoresNothing) {
    // A good frame goes in first so that each list holds one record of mode D. If the malformed
    // star frame were stored even in part, some list would grow or end in another mode.
    poll(test::deltaFrame);
    std::string frame = test::starFrame;
    frame.replace(frame.find("2305"), 4, "23-5");
    poll(frame);
    EXPECT_EQ(malformed(),
              std::vector<std::string>{"line 3: the voltage \"23-5\" is not a number"});
    // The traced frame is two bytes longer than the one received, because T is written as ABC.
    // Going back by the frame size plus 2 therefore lands on its first byte.
    EXPECT_EQ(trace.rawText.substr(trace.rawText.size() - frame.size() - 2, 4), "A,S,");
    EXPECT_EQ(loop.lastPoll().framesStored, 0u);
    for (const auto* list : {&phases.phase1, &phases.phase2, &phases.phase3, &phases.sum}) {
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->back().mode, "D");
    }
}

// A frame that the reads cut anywhere is decoded once whole, exactly as if one read had held it.
struct SplitCase {
    const char* name;
    std::vector<std::string> reads;
    std::size_t framesStored;

    // GoogleTest finds this by argument-dependent lookup and prints the case name in a failure, in
    // place of a dump of the object.
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class FrameCutAcrossPolls : public testing::TestWithParam<SplitCase> {};

// Returns one piece more than there are cuts. Cutting "abcdef" at {2, 4} gives "ab", "cd" and
// "ef". The cuts must ascend: with a smaller one after a larger, cut - from would wrap to a huge
// length and the pieces would overlap.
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

std::string withCarriageReturns(std::string frame) {
    // The insertion pushes the line feed to at + 1, so the search goes on from at + 2. Starting
    // any earlier would find the same line feed again and never end.
    for (std::size_t at = frame.find('\n'); at != std::string::npos;
         at = frame.find('\n', at + 2)) {
        frame.insert(at, 1, '\r');
    }
    return frame;
}

// A star frame whose first line is padded (leading zeros of its window) to size bytes in all.
std::string frameWithFirstLineOf(std::size_t size) {
    const std::string start = "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,";
    // start is 44 bytes, and the 3 are the final "10" and the line feed. For a size of 4097 this
    // gives 4050 zeros, and 44 + 4050 + 2 + 1 = 4097. A size under 47 would wrap the subtraction.
    const std::string window = std::string(size - start.size() - 3, '0') + "10";
    return start + window + "\n" + test::starFrame.substr(test::starFrame.find('B'));
}

TEST_P(FrameCutAcrossPolls, IsDecodedOnceWhole) {
    Phases phases;
    TraceText trace;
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
    // ASSERT stops the test here on a wrong count; the comparisons below call back(), which needs
    // a record to be there.
    ASSERT_EQ(phases.phase1.size(), GetParam().framesStored);
    ASSERT_EQ(phases.sum.size(), GetParam().framesStored);
    if (GetParam().framesStored > 0) {
        // The reference is the same frame decoded directly, without a loop or a carry, so a
        // difference can only come from the way the reads were joined.
        Phases whole;
        saveThreePhasesData(whole, bytesOf(test::starFrame));
        EXPECT_EQ(phases.phase1.back(), whole.phase1.back());
        EXPECT_EQ(phases.sum.back(), whole.sum.back());
        std::string raw = trace.rawText;
        std::erase(raw, '\r');  // the trace keeps them as they came
        EXPECT_EQ(raw.substr(raw.size() - test::starFrame.size() - 2),
                  "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
                  "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
                  "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
                  "ABC,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n");
    }
}

// Both constants are set up at run time, in the order written, so frame must stay above secondLine
// and both above the cases that cut with them.
const std::string frame = test::starFrame;
const std::size_t secondLine = frame.find('B');

// Each case gives the reads and the number of frames they must yield. Those with 2 hold a whole
// frame in the first read and complete another in the second, as when frame plus its first 30
// bytes is followed by the rest. Tails and noise must add no frame and cost none: "A,S,23"
// followed by a whole frame still gives 1. The last case repeats a 60-byte start that is never
// completed and gives 0. The lambda makes the case name the test name, so names must be unique and
// free of spaces.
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
        SplitCase{"pastTheFirstLineOfTheNext", {frame + frame.substr(0, 70), frame.substr(70)}, 2},
        SplitCase{"inTheLastLineOfTheNext",
                  {frame + frame.substr(0, frame.size() - 5), frame.substr(frame.size() - 5)},
                  2},
        SplitCase{"noiseBetweenAFrameAndTheNextStart",
                  {frame + "\x13\n~Bx" + frame.substr(0, 90), frame.substr(90)},
                  2},
        SplitCase{"noiseWithLettersBeforeACutFrame",
                  {"zA\nBq\nC" + frame.substr(0, frame.size() - 3), frame.substr(frame.size() - 3)},
                  1},
        SplitCase{"lineFeedsAfterTheFrame", {frame + "\n\n", frame}, 2},
        SplitCase{"betweenCarriageReturnAndLineFeed",
                  cutAt(withCarriageReturns(frame), {withCarriageReturns(frame).find("\nB")}), 1},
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
        // Round number cut adds one frame, and the history holds at most 21: 1 after the first
        // round, 21 after the twenty-first, and still 21 after the twenty-second. Each round also
        // needs the one before to have left nothing in the carry.
        ASSERT_EQ(phases.phase1.size(), std::min<std::size_t>(cut, 21)) << "cut at " << cut;
        ASSERT_EQ(phases.sum.size(), phases.phase1.size()) << "cut at " << cut;
    }
}

// The carry is bounded: a frame whose cut-off start is longer than 4096 bytes is lost, one of
// exactly 4096 bytes is kept.
TEST_F(AcquisitionLoopTest, CarriesAFrameStartOfAtMost4096Bytes) {
    for (std::size_t carried : {AcquisitionLoop::maxCarry, AcquisitionLoop::maxCarry + 1}) {
        // The line is one byte longer than the part carried, so the first poll ends just before
        // its line feed. The carry then holds a start with no complete line in it.
        const std::string longFrame = frameWithFirstLineOf(carried + 1);
        poll(longFrame.substr(0, carried));
        poll(longFrame.substr(carried));
        EXPECT_EQ(phases.phase1.size(), carried == AcquisitionLoop::maxCarry ? 1u : 0u)
            << carried << " bytes carried";
        EXPECT_TRUE(loop.carry().empty());
        // Empties the history in place, so the second size is counted from zero while the loop
        // goes on writing to the same object.
        phases = Phases{};
    }
}

TEST_F(AcquisitionLoopTest, ATailOfTheNextFrameIsCarriedOnlyWhenItBeginsWithA) {
    poll(test::starFrame + "A,S,23");
    EXPECT_EQ(loop.carry(), bytesOf("A,S,23"));
    // The carried "A,S,23" precedes this frame, yet what is checked is the end of the read:
    // ",S,23" has no A to begin a frame with, so nothing is kept for the next poll.
    poll(test::starFrame + ",S,23");
    EXPECT_TRUE(loop.carry().empty());
}

// Separators in a frame's order make a frame, whatever lies between them: it is checked, found
// malformed, and what follows it without an "A" is no frame start.
TEST_F(AcquisitionLoopTest, SeparatorsInAFramesOrderAreCheckedAsAFrame) {
    // The message names the first line alone, though the other three are just as short: "A,S,1"
    // splits into 3 fields.
    poll("A,S,1\nB\nC\nT\n");
    EXPECT_EQ(malformed(), std::vector<std::string>{"line 1 has 3 fields, a frame line has 12"});
    poll("A\nB\nC\nT\nBB");
    // Being malformed does not keep a frame out of the buffer; only the history is closed to it.
    EXPECT_EQ(trameText(), "A\nB\nC\nT\n");
    EXPECT_TRUE(loop.carry().empty());
    EXPECT_EQ(loop.rejected().newest(), bytesOf("BB"));
}

TEST_F(AcquisitionLoopTest, AFailedReadKeepsTheCarry) {
    poll(test::starFrame.substr(0, 70));
    port.failRead = true;
    // The 70 bytes already carried must survive the exception. The last poll then offers the same
    // remainder again, and the two parts make one frame.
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
    // This is the port from the shared test header, not the class above. It takes its input from
    // the log, which the test keeps a pointer to after handing the port over.
    selected.port = std::make_unique<test::ScriptedPort>("/dev/ttyUSB0", log, false);
    selected.isConnected = true;
    selected.connections = 1;
    log->incoming = test::starFrame.substr(0, 70);
    loop.readingDataFromComPort(selected);
    EXPECT_FALSE(loop.carry().empty());
    // The changed count alone tells the loop of a new connection, as the port object stays the
    // same. The two parts would make a whole frame if joined, so an empty history proves that they
    // were not.
    ++selected.connections;
    log->incoming = test::starFrame.substr(70);
    loop.readingDataFromComPort(selected);
    EXPECT_TRUE(phases.phase1.empty());
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

// Frames of the same length whose first voltage tells them apart: 230.0 V, 230.1 V, ...
std::string numberedFrame(int n) {
    std::string frame = test::starFrame;
    // The first 2301 is the voltage of the A line; the T line holds one too and keeps it. Voltages
    // are sent in tenths, so n = 3 sends 2303 and is read as 230.3. The length stays equal while
    // 2300 + n has four digits.
    frame.replace(frame.find("2301"), 4, std::to_string(2300 + n));
    return frame;
}

std::vector<double> firstVoltages(const Phases& phases) {
    std::vector<double> voltages;
    for (const Phase& record : phases.phase1) {
        voltages.push_back(record.voltage);
    }
    return voltages;
}

// A device and a poll timer that keep their phase: every read runs from byte k of one frame to
// byte k of the next, so it ends in the same place of every frame. Whatever k, every frame is
// decoded, whole, in order.
TEST(SteadyCut, EveryFrameIsStoredWhereverTheReadsEnd) {
    // Six frames stay under the 21 that the history holds, so none is pushed out before the
    // comparison.
    constexpr int frames = 6;
    std::string stream;
    for (int n = 0; n < frames; ++n) {
        stream += numberedFrame(n);
    }
    const std::size_t length = test::starFrame.size();
    std::vector<double> expected;
    for (int n = 0; n < frames; ++n) {
        expected.push_back(230.0 + n / 10.0);
    }
    for (const FramesTaken taken : {FramesTaken::newest, FramesTaken::every}) {
        for (std::size_t k = 0; k < length; ++k) {
            Phases phases;
            TraceText trace;
            const FixedClock clock{LocalTime{2024, 5, 2, 14, 3, 7}};
            AcquisitionLoop loop{phases, trace, clock, taken};
            ScriptedPort port;
            std::size_t from = 0;
            // The first read takes k bytes, the following ones a full frame length, and the last
            // what remains. For k = 10 that is 10 bytes, five full lengths, then the length less
            // 10. For k = 0 the first poll finds nothing waiting. A read completes at most one
            // frame, which is why both modes must give the same history.
            for (std::size_t cut = k; from < stream.size(); cut += length) {
                const std::size_t to = std::min(cut, stream.size());
                port.waiting = test::bytesOf(stream.substr(from, to - from));
                loop.readingDataFromComPort(&port);
                EXPECT_TRUE(loop.lastPoll().malformed.empty()) << "k = " << k;
                from = to;
            }
            ASSERT_EQ(firstVoltages(phases), expected) << "reads ending at byte " << k;
            ASSERT_EQ(phases.sum.size(), phases.phase1.size());
            // Four lines for each of the six frames make 24 line feeds; a frame traced twice or in
            // part would change the number.
            EXPECT_EQ(std::count(trace.rawText.begin(), trace.rawText.end(), '\n'), 4 * frames);
        }
    }
}

struct Heard {
    double voltage;
    LocalTime time;
};

class Listener : public FrameListener {
  public:
    std::vector<Heard> heard;
    void frameStored(const FrameRecords& records, const LocalTime& pollTime) override {
        // Record 0 belongs to the A line, the one whose voltage numberedFrame changes, so the
        // value tells which frame was heard.
        heard.push_back({records[0].voltage, pollTime});
    }
};

// Every whole frame of a read is traced and heard, in order, each checked alone; the history
// takes them all for a recorder, the newest for the window. Both see the same noise between
// them as bytes that made no frame.
TEST(FramesTaken, EveryWholeFrameOfAReadOrOnlyTheNewest) {
    std::string bad = numberedFrame(2);
    bad.replace(bad.find("48"), 2, "4.8");
    const std::string read =
        "~\xFF" + numberedFrame(1) + bad + "\n" + numberedFrame(3) + numberedFrame(4) + "A,S,2";
    for (const FramesTaken taken : {FramesTaken::newest, FramesTaken::every}) {
        Phases phases;
        TraceText trace;
        const FixedClock clock{LocalTime{2024, 5, 2, 14, 3, 7, 120}};
        AcquisitionLoop loop{phases, trace, clock, taken};
        Listener listener;
        loop.setListener(&listener);
        ScriptedPort port;
        port.waiting = test::bytesOf(read);
        loop.readingDataFromComPort(&port);

        const bool every = taken == FramesTaken::every;
        const std::vector<double> expected =
            every ? std::vector<double>{230.1, 230.3, 230.4} : std::vector<double>{230.4};
        EXPECT_EQ(firstVoltages(phases), expected);
        ASSERT_EQ(listener.heard.size(), 3u);
        EXPECT_EQ(listener.heard.front().voltage, 230.1);
        EXPECT_EQ(listener.heard.back().time, clock.now());
        EXPECT_EQ(loop.lastPoll().malformed.size(), 1u);
        EXPECT_EQ(std::string(loop.trameBuffer().begin(), loop.trameBuffer().end()),
                  numberedFrame(4));
        EXPECT_EQ(loop.carry(), test::bytesOf("A,S,2"));
        EXPECT_EQ(loop.rejected().newest(), test::bytesOf("~\xFF\n"));
        EXPECT_EQ(rejectedBytesText(loop.rejected()),
                  "Bytes that made no frame (3 in all, the newest at 2024-05-02 14.03.07): "
                  "~<ff><0a>");
    }
}

// Noise is kept for the Debug screen, but only its newest bytes: a month of a wrong line speed
// costs no more memory than a second of it.
TEST(RejectedBytesTest, KeepsOnlyTheNewest) {
    RejectedBytes rejected;
    EXPECT_EQ(rejectedBytesText(rejected), "");
    const LocalTime at{2024, 5, 2, 14, 3, 7};
    std::vector<std::uint8_t> noise(100);
    for (int i = 0; i < 1000; ++i) {
        // The cast keeps the low byte, so each block of 100 has its own value among its
        // neighbours: 997 becomes 229 and 999 becomes 231.
        std::fill(noise.begin(), noise.end(), static_cast<std::uint8_t>(i));
        rejected.add(noise, at);
        ASSERT_LE(rejected.newest().size(), RejectedBytes::kept);
    }
    EXPECT_EQ(rejected.total(), 100'000u);
    EXPECT_EQ(rejected.newest().size(), RejectedBytes::kept);
    EXPECT_EQ(rejected.newest().back(), static_cast<std::uint8_t>(999));
    // The oldest byte kept comes from the third block from the end, so the limit falls inside that
    // block and the cut is made by bytes, not by whole blocks.
    EXPECT_EQ(rejected.newest().front(), static_cast<std::uint8_t>(997));
    // A single addition larger than the limit must be cut as well, and must push out all that was
    // there.
    rejected.add(std::vector<std::uint8_t>(1000, 'x'), at);
    EXPECT_EQ(rejected.newest(), std::vector<std::uint8_t>(RejectedBytes::kept, 'x'));
}

// The panel under the trace: rows of the width it has, an escape never cut between two, and
// when the bytes take more rows than it shows, the newest of them after a visible "…".
TEST(RejectedBytesTest, RowsNeverSplitAnEscapeAndElideTheOldestVisibly) {
    const LocalTime at{2024, 5, 2, 14, 3, 7};
    RejectedBytes rejected;
    EXPECT_TRUE(rejectedBytesRows(rejected, 40, 4).empty());
    rejected.add(test::bytesOf("ab\xE6\xE6\xE6"), at);
    EXPECT_EQ(rejectedBytesRows(rejected, 100, 4),
              (std::vector<std::string>{
                  "Bytes that made no frame (5 in all, the newest at 2024-05-02 14.03.07):",
                  "ab<e6><e6><e6>"}));
    // Nine columns: "ab<e6>" fits, the next escape goes whole to the next row.
    EXPECT_EQ(rejectedBytesRows(rejected, 9, 20),
              (std::vector<std::string>{"Bytes", "that made", "no frame", "(5 in", "all, the",
                                        "newest at", "2024-05-0", "2", "14.03.07)", ":", "ab<e6>",
                                        "<e6><e6>"}));

    rejected.add(std::vector<std::uint8_t>(RejectedBytes::kept, 0xF8), at);
    for (const std::size_t columns : {8, 9, 10, 11, 40, 77, 120}) {
        const auto rows = rejectedBytesRows(rejected, columns, 4);
        ASSERT_EQ(rows.size(), 4u) << columns;
        bool elided = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::string row = rows[i];
            if (row.starts_with("\u2026")) {
                elided = true;
                row.erase(0, 3);
                EXPECT_LE(row.size() + 1, columns);
            } else {
                EXPECT_LE(row.size(), columns) << row;
            }
            if (elided) {  // rows of bytes: whole escapes only
                EXPECT_EQ(row.size() % 4, 0u) << row;
                EXPECT_EQ(row.find_first_not_of("<f8>"), std::string::npos) << row;
            }
        }
        EXPECT_TRUE(elided) << columns;
        EXPECT_TRUE(rows.back().ends_with("<f8>")) << columns;
    }
    EXPECT_EQ(rejectedFoldText(1), "Show the 1 byte that made no frame");
    EXPECT_EQ(rejectedFoldText(1234), "Show the 1,234 bytes that made no frame");
}

}  // namespace
}  // namespace kelvaro
