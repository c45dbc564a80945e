/*
 * Checks how saveThreePhasesData turns the text of a meter frame, four comma-separated lines
 * lettered A, B, C and T, into one record in each list of a Phases. Good frames go through parsed,
 * or through firstRecord when only the first line matters, and the stored values are compared
 * exactly. Damaged frames go through MalformedFrame, which fills a store first and then expects a
 * FormatError with an exact message and an unchanged store. Both parameterised tests take their
 * input from the case tables that follow them. Text that does not begin with "A" is a third
 * outcome: nothing is stored and no error is raised.
 */
#include "acquisition/frame_parser.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "frames.h"
#include "frames_text.h"

namespace kelvaro {
namespace {

using test::bytesOf;

// Starts from an empty Phases on each call, so indexes and list sizes in the tests count this text
// alone. A FormatError is not caught here: it leaves the calling test, which then fails.
Phases parsed(std::string_view text) {
    Phases phases;
    saveThreePhasesData(phases, bytesOf(text));
    return phases;
}

// A frame whose first line is this; the other three are the star frame's, with the same wiring
// letter.
std::string frameWithFirstLine(const std::string& line) {
    // The search starts at 2, past the one-letter first field and its comma, so it finds the comma
    // that closes the wiring field. For "A,D,4003,..." that is index 3, and the wiring becomes
    // ",D,". A longer first field would break this.
    const std::size_t wiringEnd = line.find(',', 2);
    const std::string wiring = "," + line.substr(2, wiringEnd - 2) + ",";
    std::string rest = test::starFrame.substr(test::starFrame.find('B'));
    for (std::size_t at = rest.find(",S,"); at != std::string::npos;
         at = rest.find(",S,", at + wiring.size())) {
        rest.replace(at, 3, wiring);
    }
    // The line feed is added here, so a caller passes the line without one. A line that ends in
    // "\r" therefore ends in "\r\n" within the frame.
    return line + "\n" + rest;
}

// The first record of a frame whose first line is this.
Phase firstRecord(const std::string& line) {
    const Phases phases = parsed(frameWithFirstLine(line));
    // An EXPECT and not an ASSERT, since a fatal assertion returns without a value and does not
    // compile in a function that returns a Phase. The default record below keeps front() from
    // being called on an empty list after this check has failed.
    EXPECT_EQ(phases.phase1.size(), 1u) << line;
    return phases.phase1.empty() ? Phase{} : phases.phase1.front();
}

std::size_t linesStored(const Phases& phases) {
    return phases.phase1.size() + phases.phase2.size() + phases.phase3.size() + phases.sum.size();
}

TEST(FrameParser, StarFrameFillsEveryFieldAndOneRecordPerList) {
    const Phases phases = parsed(test::starFrame);
    // Voltage and current are sent in tenths, so 2301 is 230.1 V and 52 is 5.2 A. The angle is
    // brought into 0..359: -15 + 360 = 345. Powers and energies keep their sign and their unit.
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
    // The index of the newest record: -1 as long as nothing is stored, 0 after the first frame.
    EXPECT_EQ(phases.lastIndex, 0);
    EXPECT_EQ(phases.phase2.size(), 1u);
    EXPECT_EQ(phases.phase3.size(), 1u);
    EXPECT_EQ(phases.sum.size(), 1u);
    EXPECT_EQ(phases.sum.at(0).current, 15.0);
    EXPECT_EQ(phases.sum.at(0).activePowerInst, 3300);
}

// With wiring "D" the voltage and angle fields hold line values, which go to deltaVoltage and
// deltaAngle, while voltage and angle are derived from them. 4000 gives 400.0 V, and 400.0 / √3 =
// 230.94 is kept as 230.9.
TEST(FrameParser, DeltaFrameDerivesPhaseValuesAndZeroesTheSecondLinePowers) {
    const Phases phases = parsed(test::deltaFrame);
    const Phase* records[] = {&phases.phase1.at(0), &phases.phase2.at(0), &phases.phase3.at(0),
                              &phases.sum.at(0)};
    // The shift from the sent angle of 20 depends on the line: 20 - 30 = -10, stored as 350; 20 -
    // 90 = -70, stored as 290; 20 + 30 = 50 for the third line and for the total.
    const std::int64_t angles[] = {350, 290, 50, 50};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i]->deltaVoltage, 400.0);
        EXPECT_EQ(records[i]->voltage, 230.9);
        EXPECT_EQ(records[i]->deltaAngle, 20);
        EXPECT_EQ(records[i]->angle, angles[i]) << "line " << i + 1;
    }
    // Only the six power and energy fields of line B are zeroed. Its averaging window is still
    // read, and the powers of lines A and C are stored as sent.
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
    // 4003 is 400.3 V between lines, and 400.3 / √3 = 231.11, kept to one decimal as 231.1.
    const Phase p = firstRecord("A,D,4003,52,20,1,1,1,1,1,1,10");
    EXPECT_EQ(p.deltaVoltage, 400.3);
    EXPECT_EQ(p.voltage, 231.1);
}

TEST(FrameParser, SecondDeltaLineNeverReadsItsPowers) {
    // The second line holds empty fields, "--" and "x-1-" where its powers belong; in a star frame
    // each of these would be an error. It still needs its twelve fields, and those outside the
    // powers are valid here.
    const Phases phases = parsed(
        "A,D,4000,52,20,1,1,1,1,1,1,10\n"
        "B,D,4000,48,20,,--,x-1-,,,,10\n"
        "C,D,4000,50,20,1,1,1,1,1,1,10\n"
        "T,D,4000,150,20,1,1,1,1,1,1,10\n");
    ASSERT_EQ(phases.phase2.size(), 1u);
    EXPECT_EQ(phases.phase2.at(0).activePowerInst, 0);
}

// One first line, without its line feed, and what must be read from it. The name becomes part of
// the test's name, so it has to be unique in its table and made of letters, digits and underscores
// only.
struct FieldCase {
    const char* name;
    const char* line;
    double voltage;
    double current;
    std::int64_t angle;
    std::int64_t timingSec;
    const char* mode;

    // GoogleTest finds this by argument-dependent lookup and prints the short name for a failing
    // case; without it, it would print the raw bytes of the struct.
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

class FieldConversion : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldConversion, ReadsTheCleanedField) {
    const FieldCase& c = GetParam();
    const Phase p = firstRecord(c.line);
    // Compared without tolerance, so each tenth must be the double nearest to its decimal: 3 / 10
    // equals 0.3, whereas 3 * 0.1 does not. For zeros, -0.0 and 0.0 compare equal.
    EXPECT_EQ(p.voltage, c.voltage);
    EXPECT_EQ(p.current, c.current);
    EXPECT_EQ(p.angle, c.angle);
    EXPECT_EQ(p.timingSec, c.timingSec);
    EXPECT_EQ(p.mode, c.mode);
}

// Angles are reduced to 0..359 whatever their size or sign: -400 + 720 = 320, 725 - 720 = 5. The
// largest 64-bit integer leaves 7 when divided by 360, and the smallest leaves -8, which becomes
// 352; negating the smallest would overflow. Padding may follow a minus ("- 15" is -15, so 345)
// but not precede it. Leading zeros do not count towards the fifteen digits allowed. Only a
// capital "D" means delta: with "d", 4000 stays 400.0 V and the angle stays 20.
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
        // Padding before the first digit reads as "0" and so leaves the value as it is.
        FieldCase{"paddingBeforeTheDigits", "A,S, 2301,+52,  0,1,1,1,1,1,1,+10", 230.1, 5.2, 0, 10,
                  "S"},
        FieldCase{"zerosBeforeTheDigits", "A,S,002301,0052,-000,1,1,1,1,1,1,0010", 230.1, 5.2, 0,
                  10, "S"},
        FieldCase{"paddingAfterTheMinus", "A,S,2301,52,- 15,1,1,1,1,1,1,10", 230.1, 5.2, 345, 10,
                  "S"},
        FieldCase{"fifteenDigitsAfterLeadingZeros", "A,S,0000999999999999999,52,0,1,1,1,1,1,1,10",
                  99999999999999.9, 5.2, 0, 10, "S"},
        FieldCase{"carriageReturnBeforeLineFeedEndsTheLine", "A,S,2301,52,0,1,1,1,1,1,1,60\r",
                  230.1, 5.2, 0, 60, "S"},
        FieldCase{"lowerCaseDIsNotDelta", "A,d,4000,52,20,1,1,1,1,1,1,10", 400.0, 5.2, 20, 10, "d"},
        FieldCase{"otherLetterIsKept", "A,M,2301,52,0,1,1,1,1,1,1,10", 230.1, 5.2, 0, 10, "M"},
        FieldCase{"currentNotRounded", "A,S,2301,3,0,1,1,1,1,1,1,10", 230.1, 0.3, 0, 10, "S"},
        FieldCase{"negativeZeroVoltage", "A,S,-0,0,0,1,1,1,1,1,1,10", -0.0, 0.0, 0, 10, "S"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameParser, BeginningOfTheNextFrameIsNeverRead) {
    // None of these tails ends in a line feed, which is what sets them apart from the "fifthLine"
    // case below: a complete fifth line is an error, an unfinished one is left alone, even with an
    // empty field or a byte outside ASCII.
    for (const char* next : {"A,S,23", "A,S,,", "A,S,2\xB0"}) {
        Phases phases;
        EXPECT_NO_THROW(saveThreePhasesData(phases, bytesOf(test::starFrame + next))) << next;
        EXPECT_EQ(phases.phase1.size(), 1u);
        EXPECT_EQ(phases.sum.size(), 1u);
    }
}

// A frame is stored whole, with exactly the values the device sent, or not at all: a shifted,
// cut, foreign or damaged line stores nothing of the frame, and the message says what is wrong
// in a user's words.
struct MalformedCase {
    const char* name;
    // A std::string, because the frames are joined from pieces and one of them contains a NUL
    // byte, at which a C string would end.
    std::string frame;
    std::string message;

    friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

class MalformedFrame : public testing::TestWithParam<MalformedCase> {};

// Runs each damaged frame against a store that already holds a delta frame, so that a partly
// stored frame, a lost record or a moved index would all show.
TEST_P(MalformedFrame, StoresNothingAndSaysWhy) {
    Phases phases;
    test::store(phases, test::deltaFrame);
    const Phases before = phases;
    try {
        saveThreePhasesData(phases, bytesOf(GetParam().frame));
        // FAIL returns from the test at once, so the checks on the store run only after a
        // FormatError has been caught. Another type of exception is not caught here and fails the
        // test as well.
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.what(), GetParam().message);
    }
    EXPECT_EQ(linesStored(phases), linesStored(before));
    EXPECT_EQ(phases.phase1.back(), before.phase1.back());
    EXPECT_EQ(phases.lastIndex, before.lastIndex);
}

// The fields in order: letter, wiring, voltage, current, angle, instantaneous active and reactive
// power, averaged active and reactive power, active and reactive energy, averaging window. Each
// constant ends in its own line feed, so they can be joined directly.
const std::string lineA = "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n";
const std::string lineB = "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n";
const std::string lineC = "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n";
// Current, powers and energies are the sums of the three lines above: 52 + 48 + 50 = 150 and 1150
// + 1050 + 1100 = 3300.
const std::string lineT = "T,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n";

// The star frame with its second line replaced.
std::string withSecondLine(const std::string& line) {
    return lineA + line + "\n" + lineC + lineT;
}

// These cases also fix which fault is named when there are several. The joined line has 16 fields,
// yet its angle "-2C" is reported, while the line of 13 has twelve good fields and gets the count.
// A line with too few fields gets the count even if its first field is wrong: "A garbage" and the
// empty line are both reported as having 1 field.
INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedFrame,
    testing::Values(
        MalformedCase{"elevenFields",
                      "A,S,2301,52,-15,1150,-300,1140,-310,987,-78\n" + lineB + lineC + lineT,
                      "line 1 has 11 fields, a frame line has 12"},
        MalformedCase{"thirteenFields",
                      withSecondLine("B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10,7"),
                      "line 2 has 13 fields, a frame line has 12"},
        MalformedCase{"cutLineJoinedToTheNext", lineA + "B,S,2298,48,-2" + lineC + lineT,
                      "line 2: the angle \"-2C\" is not a number"},
        MalformedCase{"lettersOutOfOrder", lineA + lineC + lineB + lineT,
                      "line 2 begins with \"C\", not \"B\""},
        MalformedCase{"letterWithMoreBytes",
                      "AB,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n" + lineB + lineC + lineT,
                      "line 1 begins with \"AB\", not \"A\""},
        MalformedCase{"garbageBeforeTheFrame", "A garbage\n" + test::starFrame,
                      "line 1 has 1 field, a frame line has 12"},
        MalformedCase{"fifthLine", test::starFrame + "T,S,1,1,1,1,1,1,1,1,1,7\n",
                      "the frame has more than 4 lines"},
        MalformedCase{"threeLines", lineA + lineB + lineC, "the frame has only 3 of its 4 lines"},
        MalformedCase{"emptyLine", lineA + "\n" + lineB + lineC + lineT,
                      "line 2 has 1 field, a frame line has 12"}),
    [](const auto& info) { return std::string(info.param.name); });

// A wiring letter hit on one line would compute a delta frame as star, or the reverse.
INSTANTIATE_TEST_SUITE_P(
    Wiring, MalformedFrame,
    testing::Values(MalformedCase{"differsFromTheFirstLine",
                                  withSecondLine("B,D,2298,48,-20,1050,-380,1045,-385,950,-80,10"),
                                  "line 2: the wiring \"D\" differs from line 1's \"S\""},
                    MalformedCase{"controlByte",
                                  withSecondLine("B,\x01,2298,48,-20,1,1,1,1,1,1,10"),
                                  "line 2: the wiring \"\\x01\" is not one letter"},
                    MalformedCase{"twoBytes", withSecondLine("B, S+,2298,48,-20,1,1,1,1,1,1,10"),
                                  "line 2: the wiring \" S+\" is not one letter"},
                    MalformedCase{"notAscii", withSecondLine("B,\xC3\x89,2298,48,0,1,1,1,1,1,1,10"),
                                  "line 2: the wiring \"\\xC3\\x89\" is not one letter"},
                    MalformedCase{"empty", withSecondLine("B,,2298,48,0,1,1,1,1,1,1,10"),
                                  "line 2: the wiring is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// After its first digit a number holds only digits: "230.1" read as 2301 would show 2300.1 V.
INSTANTIATE_TEST_SUITE_P(
    Numbers, MalformedFrame,
    testing::Values(
        MalformedCase{"emptyVoltage", withSecondLine("B,S,,48,-20,1,1,1,1,1,1,10"),
                      "line 2: the voltage is empty"},
        MalformedCase{"misplacedMinus", withSecondLine("B,S,2298,4-8,-20,1,1,1,1,1,1,10"),
                      "line 2: the current \"4-8\" is not a number"},
        MalformedCase{"minusAfterPadding", withSecondLine("B,S,2298, -48,-20,1,1,1,1,1,1,10"),
                      "line 2: the current \" -48\" is not a number"},
        MalformedCase{"twoMinus", withSecondLine("B,S,--2298,48,-20,1,1,1,1,1,1,10"),
                      "line 2: the voltage \"--2298\" is not a number"},
        MalformedCase{"loneMinus", withSecondLine("B,S,2298,48,-,1,1,1,1,1,1,10"),
                      "line 2: the angle \"-\" is not a number"},
        MalformedCase{"decimalPoint", withSecondLine("B,S,230.1,48,-20,1,1,1,1,1,1,10"),
                      "line 2: the voltage \"230.1\" is not a number"},
        MalformedCase{"spaceAfterTheDigits", withSecondLine("B,S,2298,52 ,-20,1,1,1,1,1,1,10"),
                      "line 2: the current \"52 \" is not a number"},
        MalformedCase{"letterAfterADigit", withSecondLine("B,S,2298,48,-20,1150x,1,1,1,1,1,10"),
                      "line 2: the instantaneous active power \"1150x\" is not a number"},
        MalformedCase{"carriageReturnInsideALine",
                      withSecondLine("B,S,2298,4\r,-20,1,1,1,1,1,1,10"),
                      "line 2: the current \"4\\r\" is not a number"},
        MalformedCase{"carriageReturnBeforeTheLastComma",
                      withSecondLine("B,S,2298,48,-20,1,1,1,1,1,1\r,10"),
                      "line 2: the reactive energy \"1\\r\" is not a number"},
        MalformedCase{"integerBeyond64Bits",
                      withSecondLine("B,S,2298,48,0,9223372036854775808,1,1,1,1,1,10"),
                      "line 2: the instantaneous active power \"9223372036854775808\" is out of "
                      "range"},
        MalformedCase{"emptyWindow", withSecondLine("B,S,2298,48,0,1,1,1,1,1,1,"),
                      "line 2: the averaging window is empty"},
        MalformedCase{"infiniteVoltage",
                      withSecondLine("B,S,1" + std::string(400, '0') + ",48,0,1,1,1,1,1,1,10"),
                      "line 2: the voltage \"1" + std::string(23, '0') + "…\" is out of range"},
        // Whole tenths beyond 15 digits are not held exactly: 21 digits would show as 1e+20 V
        // and wrap in the readings store.
        MalformedCase{"voltageOfSixteenDigits",
                      withSecondLine("B,S,1000000000000000,48,0,1,1,1,1,1,1,10"),
                      "line 2: the voltage \"1000000000000000\" is out of range"},
        MalformedCase{"currentOfTwentyOneDigits",
                      withSecondLine("B,S,2298,-100000000000000000000,0,1,1,1,1,1,1,10"),
                      "line 2: the current \"-100000000000000000000\" is out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// Before its first digit a number holds only what a device pads with (spaces, "+", zeros): a
// byte hit there ("x320", "\"320") would show 32.0 V where the device sent 232.0, and a field of
// padding alone would show 0.
INSTANTIATE_TEST_SUITE_P(
    Padding, MalformedFrame,
    testing::Values(
        MalformedCase{"letter", withSecondLine("B,S,x320,48,-20,1,1,1,1,1,1,10"),
                      "line 2: the voltage \"x320\" is not a number"},
        MalformedCase{"quote", withSecondLine("B,S,\"320,48,-20,1,1,1,1,1,1,10"),
                      "line 2: the voltage \"\"320\" is not a number"},
        MalformedCase{"nul",
                      withSecondLine(std::string("B,S,") + '\0' + "320,48,-20,1,1,1,1,1,1,10"),
                      "line 2: the voltage \"\\x00320\" is not a number"},
        MalformedCase{"byteAbove127",
                      withSecondLine("B,S,\xB2"
                                     "320,48,-20,1,1,1,1,1,1,10"),
                      "line 2: the voltage \"\\xB2320\" is not a number"},
        MalformedCase{"letterInAnInteger", withSecondLine("B,S,2298,48,-20,x1050,1,1,1,1,1,10"),
                      "line 2: the instantaneous active power \"x1050\" is not a number"},
        MalformedCase{"letterAfterTheMinus", withSecondLine("B,S,2298,48,-x20,1,1,1,1,1,1,10"),
                      "line 2: the angle \"-x20\" is not a number"},
        MalformedCase{"aSpaceAlone", withSecondLine("B,S,2298, ,-20,1,1,1,1,1,1,10"),
                      "line 2: the current \" \" is not a number"},
        MalformedCase{"aPlusAlone", withSecondLine("B,S,2298,48,-20,1,1,1,1,1,1,+"),
                      "line 2: the averaging window \"+\" is not a number"},
        MalformedCase{"lettersAlone", withSecondLine("B,S,abc,48,-20,1,1,1,1,1,1,10"),
                      "line 2: the voltage \"abc\" is not a number"},
        MalformedCase{"minusAndPadding", withSecondLine("B,S,2298,48,- ,1,1,1,1,1,1,10"),
                      "line 2: the angle \"- \" is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first byte decides: these texts are skipped silently, whereas "A garbage" in the table above
// begins with "A" and is an error. As parsed lets exceptions through, reaching the checks shows
// that none was thrown.
TEST(FrameParser, IgnoresABufferThatDoesNotBeginWithA) {
    // The empty text is written as std::string() because the elements of a braced list in a
    // range-for must all have the same type.
    for (std::string text : {std::string(), "B" + test::starFrame, "\n" + test::starFrame}) {
        const Phases phases = parsed(text);
        EXPECT_TRUE(phases.phase1.empty() && phases.phase2.empty() && phases.sum.empty());
        EXPECT_EQ(phases.lastIndex, -1);
    }
}

}  // namespace
}  // namespace kelvaro
