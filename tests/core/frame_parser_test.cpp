#include "acquisition/frame_parser.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "frames.h"

namespace kelvaro {
namespace {

using test::bytesOf;

Phases parsed(std::string_view text) {
    Phases phases;
    saveThreePhasesData(phases, bytesOf(text));
    return phases;
}

// The first record of a frame whose first line is this, followed by a line feed.
Phase firstRecord(const std::string& line) {
    const Phases phases = parsed(line + "\n");
    EXPECT_EQ(phases.phase1.size(), 1u) << line;
    return phases.phase1.empty() ? Phase{} : phases.phase1.front();
}

TEST(FrameParser, StarFrameFillsEveryFieldAndOneRecordPerList) {
    const Phases phases = parsed(test::starFrame);
    Phase expected;
    expected.mode = "S";
    expected.voltage = 230.1;
    expected.current = 5.2;
    expected.angle = 345;
    expected.activePowerInst = 1150;
    expected.reactivePowerInst = -300;
    expected.activePowerAv = 1140;
    expected.reactivePowerAv = -310;
    expected.activeEnergy = 987;
    expected.reactiveEnergy = -78;
    expected.timingSec = 10;
    EXPECT_EQ(phases.phase1.at(0), expected);
    EXPECT_EQ(phases.lastIndex, 0);
    EXPECT_EQ(phases.phase2.size(), 1u);
    EXPECT_EQ(phases.phase3.size(), 1u);
    EXPECT_EQ(phases.sum.size(), 1u);
    EXPECT_EQ(phases.sum.at(0).current, 15.0);
    EXPECT_EQ(phases.sum.at(0).activePowerInst, 3300);
}

TEST(FrameParser, DeltaFrameDerivesPhaseValuesAndZeroesTheSecondLinePowers) {
    const Phases phases = parsed(test::deltaFrame);
    const Phase* records[] = {&phases.phase1.at(0), &phases.phase2.at(0), &phases.phase3.at(0),
                              &phases.sum.at(0)};
    const std::int64_t angles[] = {350, 290, 50, 50};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i]->deltaVoltage, 400.0);
        EXPECT_EQ(records[i]->voltage, 230.9);
        EXPECT_EQ(records[i]->deltaAngle, 20);
        EXPECT_EQ(records[i]->angle, angles[i]) << "line " << i + 1;
    }
    const Phase& second = *records[1];
    EXPECT_EQ(second.activePowerInst, 0);
    EXPECT_EQ(second.reactivePowerInst, 0);
    EXPECT_EQ(second.activePowerAv, 0);
    EXPECT_EQ(second.reactivePowerAv, 0);
    EXPECT_EQ(second.activeEnergy, 0);
    EXPECT_EQ(second.reactiveEnergy, 0);
    EXPECT_EQ(second.timingSec, 10);
    EXPECT_EQ(records[0]->activePowerInst, 1150);
    EXPECT_EQ(records[2]->reactiveEnergy, -79);
}

TEST(FrameParser, DeltaPhaseVoltageComesFromTheRoundedLineVoltage) {
    const Phase p = firstRecord("A,D,4003,52,20,1,1,1,1,1,1,10");
    EXPECT_EQ(p.deltaVoltage, 400.3);
    EXPECT_EQ(p.voltage, 231.1);
}

TEST(FrameParser, SecondDeltaLineNeverReadsItsPowers) {
    const Phases phases = parsed(
        "A,D,4000,52,20,1,1,1,1,1,1,10\n"
        "B,D,4000,48,20,,--,x-1-,,,,10\n");
    ASSERT_EQ(phases.phase2.size(), 1u);
    EXPECT_EQ(phases.phase2.at(0).activePowerInst, 0);
}

struct FieldCase {
    const char* name;
    const char* line;
    double voltage;
    double current;
    std::int64_t angle;
    std::int64_t timingSec;
    const char* mode;

    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

class FieldConversion : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldConversion, ReadsTheCleanedField) {
    const FieldCase& c = GetParam();
    const Phase p = firstRecord(c.line);
    EXPECT_EQ(p.voltage, c.voltage);
    EXPECT_EQ(p.current, c.current);
    EXPECT_EQ(p.angle, c.angle);
    EXPECT_EQ(p.timingSec, c.timingSec);
    EXPECT_EQ(p.mode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldConversion,
    testing::Values(
        FieldCase{"angleMinus400", "A,S,2301,52,-400,1,1,1,1,1,1,10", 230.1, 5.2, 320, 10, "S"},
        FieldCase{"angle360", "A,S,2301,52,360,1,1,1,1,1,1,10", 230.1, 5.2, 0, 10, "S"},
        FieldCase{"angle725", "A,S,2301,52,725,1,1,1,1,1,1,10", 230.1, 5.2, 5, 10, "S"},
        FieldCase{"angleAtInt64Min", "A,S,2301,52,-9223372036854775808,1,1,1,1,1,1,10", 230.1, 5.2,
                  352, 10, "S"},
        FieldCase{"angleAtInt64Max", "A,S,2301,52,9223372036854775807,1,1,1,1,1,1,10", 230.1, 5.2,
                  7, 10, "S"},
        FieldCase{"pointReadsAsZero", "A,S,2301,1.5,0,1,1,1,1,1,1,10", 230.1, 10.5, 0, 10, "S"},
        FieldCase{"carriageReturnBeforeLineFeedEndsTheLine", "A,S,2301,52,0,1,1,1,1,1,1,60\r",
                  230.1, 5.2, 0, 60, "S"},
        FieldCase{"carriageReturnElsewhereReadsAsZero", "A,S,2301,5\r,0,1,1,1,1,1,1,60\r", 230.1,
                  5.0, 0, 60, "S"},
        FieldCase{"lowerCaseDIsNotDelta", "A,d,4000,52,20,1,1,1,1,1,1,10", 400.0, 5.2, 20, 10, "d"},
        FieldCase{"wiringLetterTakenAsSent", "A, S+,2301,52,0,1,1,1,1,1,1,10", 230.1, 5.2, 0, 10,
                  " S+"},
        FieldCase{"currentNotRounded", "A,S,2301,3,0,1,1,1,1,1,1,10", 230.1, 0.3, 0, 10, "S"},
        FieldCase{"negativeZeroVoltage", "A,S,-0,0,0,1,1,1,1,1,1,10", -0.0, 0.0, 0, 10, "S"},
        FieldCase{"hugeVoltagePassesUnrounded", "A,S,10000000000000000000000,52,0,1,1,1,1,1,1,10",
                  1e21, 5.2, 0, 10, "S"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameParser, BeginningOfTheNextFrameIsNeverRead) {
    for (const char* next : {"A,S,23", "A,S,,", "A,S,2\xB0"}) {
        Phases phases;
        EXPECT_NO_THROW(saveThreePhasesData(phases, bytesOf(test::starFrame + next))) << next;
        EXPECT_EQ(phases.phase1.size(), 1u);
        EXPECT_EQ(phases.sum.size(), 1u);
    }
}

// A line stored must be whole and in its place; anything else would put values in the wrong
// fields (a voltage read as a current), so it ends the parse with nothing of it stored.
struct LineCase {
    const char* name;
    std::string frame;
    std::string message;
    std::size_t linesStored;

    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class LineCheck : public testing::TestWithParam<LineCase> {};

TEST_P(LineCheck, EndsTheParseAtTheFaultyLine) {
    Phases phases;
    try {
        saveThreePhasesData(phases, bytesOf(GetParam().frame));
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.what(), GetParam().message);
    }
    const std::size_t stored =
        phases.phase1.size() + phases.phase2.size() + phases.phase3.size() + phases.sum.size();
    EXPECT_EQ(stored, GetParam().linesStored);
}

const std::string lineA = "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n";
const std::string lineB = "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n";
const std::string lineC = "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, LineCheck,
    testing::Values(
        LineCase{"elevenFields", "A,S,2301,52,-15,1150,-300,1140,-310,987,-78\n" + lineB,
                 "Line 1 has only 11 of its 12 fields", 0},
        LineCase{"thirteenFields", lineA + "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10,7\n",
                 "Line 2 has more than 12 fields", 1},
        LineCase{"cutLineJoinedToTheNext", lineA + "B,S,2298,48,-2" + lineC,
                 "Line 2 has more than 12 fields", 1},
        LineCase{"lettersOutOfOrder", lineA + lineC + lineB, "Line 2 does not begin with B", 1},
        LineCase{"letterWithMoreBytes", "AB,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n",
                 "Line 1 does not begin with A", 0},
        LineCase{"garbageBeforeTheFrame", "A garbage\n" + test::starFrame,
                 "Line 1 has only 1 of its 12 fields", 0},
        LineCase{"fifthLine", test::starFrame + "T,S,1,1,1,1,1,1,1,1,1,7\n",
                 "The frame has more than four lines", 4},
        LineCase{"sevenLineFeeds", "A\n\n\n\n\n\n\n", "Line 1 has only 1 of its 12 fields", 0},
        LineCase{"emptyLine", lineA + "\n" + lineB, "Line 2 has only 1 of its 12 fields", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    std::string secondLine;
    std::string message;

    friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

class MalformedField : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedField, EndsTheParseAndKeepsEarlierLines) {
    Phases phases;
    const std::string frame = "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n" +
                              GetParam().secondLine +
                              "\nC,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n";
    try {
        saveThreePhasesData(phases, bytesOf(frame));
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.what(), GetParam().message);
    }
    EXPECT_EQ(phases.phase1.size(), 1u);
    EXPECT_TRUE(phases.phase2.empty());
    EXPECT_TRUE(phases.phase3.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedField,
    testing::Values(
        MalformedCase{"emptyVoltage", "B,S,,48,-20,1,1,1,1,1,1,10", "Invalid double: "},
        MalformedCase{"misplacedMinus", "B,S,2298,4-8,-20,1,1,1,1,1,1,10", "Invalid double: 4-8"},
        MalformedCase{"twoMinus", "B,S,--2298,48,-20,1,1,1,1,1,1,10", "Invalid double: --2298"},
        MalformedCase{"loneMinusInteger", "B,S,2298,48,-,1,1,1,1,1,1,10", "Invalid integer: -"},
        MalformedCase{"integerBeyond64Bits", "B,S,2298,48,0,9223372036854775808,1,1,1,1,1,10",
                      "Invalid integer: 9223372036854775808"},
        MalformedCase{"emptyWindow", "B,S,2298,48,0,1,1,1,1,1,1,", "Invalid integer: "},
        MalformedCase{"notAsciiWiringLetter", "B,\xC3\x89,2298,48,0,1,1,1,1,1,1,10",
                      "Invalid ASCII in the wiring letter"},
        MalformedCase{"infiniteVoltage", "B,S,1" + std::string(400, '0') + ",48,0,1,1,1,1,1,1,10",
                      "Invalid double: 1" + std::string(400, '0')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameParser, IgnoresABufferThatDoesNotBeginWithA) {
    for (std::string text : {std::string(), "B" + test::starFrame, "\n" + test::starFrame}) {
        const Phases phases = parsed(text);
        EXPECT_TRUE(phases.phase1.empty() && phases.phase2.empty() && phases.sum.empty());
        EXPECT_EQ(phases.lastIndex, -1);
    }
}

}  // namespace
}  // namespace kelvaro
