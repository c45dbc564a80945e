/*
 * Checks the text that FrameGenerator writes, mostly by passing a frame through decoded() and
 * comparing the readings with electrical relations or with one another; linesOf() serves where the
 * raw fields matter. Each generator gets a fixed seed, so a test sees the same frames on every
 * run, and the last test pins the exact text of two frames per wiring. A nextFrame() call moves
 * its generator on, so the number and order of calls decide which frame a check looks at.
 */
#include "simulation/frame_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "acquisition/frame_parser.h"

namespace kelvaro::sim {
namespace {

// Fills a new Phases on each call, so front() of a list is the reading of this frame and not of an
// earlier one.
Phases decoded(const std::string& frame) {
    Phases phases;
    saveThreePhasesData(phases, std::vector<std::uint8_t>(frame.begin(), frame.end()));
    return phases;
}

// For "ab", newline, "cd", newline, the cuts fall at 2 and 5. Text after the last newline is
// dropped, so a frame whose last line is not ended counts one line too few.
std::vector<std::string> linesOf(const std::string& frame) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = frame.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(frame.substr(start, end - start));
    }
    return lines;
}

class EveryWiring : public testing::TestWithParam<Wiring> {};

TEST_P(EveryWiring, WritesFourLinesOfTwelveFieldsThatDecode) {
    FrameGenerator generator(GetParam(), 1000, 42);
    for (int i = 0; i < 50; ++i) {
        const std::string frame = generator.nextFrame();
        const auto lines = linesOf(frame);
        // An ASSERT, because the loop below indexes four lines and must not run with fewer.
        ASSERT_EQ(lines.size(), 4u) << frame;
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(lines[k][0], "ABCT"[k]);
            EXPECT_EQ(lines[k][2], wiringLetter(GetParam()));
            EXPECT_EQ(std::count(lines[k].begin(), lines[k].end(), ','), 11) << lines[k];
        }
        const Phases phases = decoded(frame);
        EXPECT_EQ(phases.sum.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryWiring,
                         testing::Values(Wiring::star, Wiring::delta, Wiring::mono));

TEST(FrameGenerator, PowersFollowVoltageCurrentAndAngle) {
    FrameGenerator generator(Wiring::star, 1000, 7);
    const Phases phases = decoded(generator.nextFrame());
    std::int64_t activeSum = 0;
    for (const auto* list : {&phases.phase1, &phases.phase2, &phases.phase3}) {
        const Phase& p = list->front();
        const double radians = p.angle * std::numbers::pi / 180.0;
        // Voltage and current are written in tenths and the angle in degrees.
        EXPECT_NEAR(p.activePowerInst, p.voltage * p.current * std::cos(radians), 25.0);
        // The tolerance leaves room for the rounding of the fields: at 230 V, a current written in
        // tenths can be off by 0.05 A, which alone moves the product by 11.5.
        EXPECT_NEAR(p.reactivePowerInst, p.voltage * p.current * std::sin(radians), 25.0);
        EXPECT_NEAR(p.voltage, 230.0, 5.0);
        EXPECT_GT(p.angle, 0);
        EXPECT_LT(p.angle, 90);
        activeSum += p.activePowerInst;
    }
    // The total need not equal the sum of the rounded phases: in the second star frame pinned
    // below, 1083 + 923 + 1013 makes 3019 while the T line has 3018.
    EXPECT_NEAR(phases.sum.front().activePowerInst, activeSum, 2);
}

TEST(FrameGenerator, DeltaLinesCarryLineVoltagesAndDropTheSecondLinePowers) {
    FrameGenerator generator(Wiring::delta, 1000, 7);
    const Phases phases = decoded(generator.nextFrame());
    for (const auto* list : {&phases.phase1, &phases.phase2, &phases.phase3, &phases.sum}) {
        // A line has one voltage field, from which both values come: 3983 in tenths is 398.3 V
        // between lines, and divided by the square root of 3 it is 230.0 V.
        EXPECT_NEAR(list->front().deltaVoltage, 400.0, 10.0);
        EXPECT_NEAR(list->front().voltage, 230.0, 6.0);
        // Holds for the decoded angle, not for the field as written: the delta frames pinned below
        // have 122 on the B line and -2 on the C line.
        EXPECT_GT(list->front().angle, 0);
        EXPECT_LT(list->front().angle, 90) << "the phase angle of an inductive load";
    }
    EXPECT_NE(linesOf(generator.nextFrame())[1].find(",0,0,0,0,0,0,60"), std::string::npos);
}

TEST(FrameGenerator, SinglePhaseLoadsTheFirstPhaseOnly) {
    FrameGenerator generator(Wiring::mono, 1000, 7);
    const Phases phases = decoded(generator.nextFrame());
    EXPECT_GT(phases.phase1.front().current, 1.0);
    EXPECT_EQ(phases.phase2.front().current, 0.0);
    EXPECT_EQ(phases.phase3.front().voltage, 0.0);
    EXPECT_EQ(phases.sum.front().activePowerInst, phases.phase1.front().activePowerInst);
}

TEST(FrameGenerator, EnergiesAccumulateAndASeedRepeatsTheRun) {
    FrameGenerator first(Wiring::star, 60'000, 9), again(Wiring::star, 60'000, 9);
    std::int64_t lastEnergy = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string frame = first.nextFrame();
        EXPECT_EQ(frame, again.nextFrame());
        const std::int64_t energy = decoded(frame).sum.front().activeEnergy;
        // Not strictly greater, since a step can be too small to show in whole units: the C line
        // pinned below keeps 23110 over two frames.
        EXPECT_GE(energy, lastEnergy);
        lastEnergy = energy;
    }
    EXPECT_NE(FrameGenerator(Wiring::star, 1000, 1).nextFrame(),
              FrameGenerator(Wiring::star, 1000, 2).nextFrame());
}

// What kelvaro-sim writes for a seed is what others compare with: a run must stay the same.
TEST(FrameGenerator, TheFirstFramesOfTheFirstSeedStayAsTheyWere) {
    const std::pair<Wiring, const char*> runs[] = {
        {Wiring::star,
         "A,S,2300,52,25,1088,499,1084,505,7560,3024,60\n"
         "B,S,2306,48,32,939,577,936,585,7684,3074,60\n"
         "C,S,2300,50,28,1007,532,1015,540,23110,9244,60\n"
         "T,S,2302,149,28,3034,1609,3036,1630,38354,15342,60\n"
         "A,S,2295,52,25,1083,511,1084,505,7561,3024,60\n"
         "B,S,2308,47,32,923,578,936,585,7684,3074,60\n"
         "C,S,2298,50,28,1013,537,1015,540,23110,9244,60\n"
         "T,S,2300,149,28,3018,1627,3035,1630,38355,15342,60\n"},
        {Wiring::delta,
         "A,D,3983,52,55,1088,499,1084,505,7560,3024,60\n"
         "B,D,3994,48,122,0,0,0,0,0,0,60\n"
         "C,D,3983,50,-2,1007,532,1015,540,23110,9244,60\n"
         "T,D,3987,149,-2,3034,1609,3036,1630,38354,15342,60\n"
         "A,D,3976,52,55,1083,511,1084,505,7561,3024,60\n"
         "B,D,3997,47,122,0,0,0,0,0,0,60\n"
         "C,D,3980,50,-2,1013,537,1015,540,23110,9244,60\n"
         "T,D,3984,149,-2,3018,1627,3035,1630,38355,15342,60\n"},
        {Wiring::mono,
         "A,M,2299,52,25,1082,506,1084,505,7560,3024,60\n"
         "B,M,0,0,0,0,0,0,0,0,0,60\n"
         "C,M,0,0,0,0,0,0,0,0,0,60\n"
         "T,M,2299,52,25,1082,506,1084,505,7560,3024,60\n"
         "A,M,2297,53,25,1098,508,1084,506,7561,3024,60\n"
         "B,M,0,0,0,0,0,0,0,0,0,60\n"
         "C,M,0,0,0,0,0,0,0,0,0,60\n"
         "T,M,2297,53,25,1098,508,1084,506,7561,3024,60\n"},
    };
    for (const auto& [wiring, expected] : runs) {
        FrameGenerator generator(wiring, 1000, 1);
        // Kept in a variable because C++ does not fix which operand of + is evaluated first, and
        // the two frames must be joined in the order they were generated.
        const std::string first = generator.nextFrame();
        EXPECT_EQ(first + generator.nextFrame(), expected) << wiringLetter(wiring);
    }
}

}  // namespace
}  // namespace kelvaro::sim
