/*
 * Checks how a written list of faults becomes rates, and how those rates change the frames of a
 * simulated device. The text goes through parseFaults into a FaultInjector, whose plan takes a
 * clean generated frame and returns the altered frame with its garbage, split position and burst
 * count. Seeds are fixed throughout, so a failure can be repeated. Damaged numbers are also given
 * to the frame parser, which must reject them.
 */
#include "faults.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "acquisition/frame_parser.h"
#include "errors.h"
#include "simulation/frame_generator.h"

namespace kelvaro::sim {
namespace {

// The order of the list is kept, a name without a rate gets 1.0, and a rate of 0 keeps its entry
// instead of dropping it.
TEST(FaultList, ReadsNamesWithOrWithoutRates) {
    const auto rates = parseFaults("garbage=0.25,cr,burst=0");
    ASSERT_EQ(rates.size(), 3u);
    EXPECT_EQ(rates[0].fault, Fault::garbage);
    EXPECT_EQ(rates[0].rate, 0.25);
    EXPECT_EQ(rates[1].fault, Fault::carriageReturn);
    EXPECT_EQ(rates[1].rate, 1.0);
    EXPECT_EQ(rates[2].rate, 0.0);
}

TEST(FaultList, RefusesUnknownNamesAndRatesOutsideZeroToOne) {
    for (const char* list : {"noise", "cr=1.5", "cr=-0.1", "cr=x", "cr=", ","}) {
        EXPECT_THROW(parseFaults(list), std::invalid_argument) << list;
    }
}

// One seed feeds both the generator and the injector. With the default of 1 the input equals
// cleanFrame, which lets the tests below compare sizes and contents with it.
FramePlan planWith(const char* fault, std::uint64_t seed = 1) {
    FaultInjector injector(parseFaults(fault), seed);
    return injector.plan(FrameGenerator(Wiring::star, 1000, seed).nextFrame());
}

const std::string cleanFrame = FrameGenerator(Wiring::star, 1000, 1).nextFrame();

TEST(FaultInjector, EachFaultDoesWhatItsNameSays) {
    const FramePlan cr = planWith("cr");
    EXPECT_EQ(cr.frame.size(), cleanFrame.size() + 4);
    EXPECT_NE(cr.frame.find(",60\r\nB"), std::string::npos);

    const FramePlan high = planWith("high-byte");
    // Where char is signed, a byte above 127 reads as negative, so without the cast the count
    // would stay 0.
    EXPECT_EQ(std::count_if(high.frame.begin(), high.frame.end(),
                            [](char c) { return static_cast<unsigned char>(c) > 127; }),
              1);

    // Nineteen seeds vary the damage, since one lucky draw would not show that the parser refuses
    // it each time.
    for (std::uint64_t seed = 1; seed < 20; ++seed) {
        const FramePlan bad = planWith("bad-number", seed);
        Phases phases;
        EXPECT_THROW(saveThreePhasesData(
                         phases, std::vector<std::uint8_t>(bad.frame.begin(), bad.frame.end())),
                     FormatError)
            << bad.frame;
    }

    const FramePlan garbage = planWith("garbage");
    EXPECT_FALSE(garbage.garbage.empty());
    EXPECT_EQ(garbage.frame, cleanFrame);

    const FramePlan split = planWith("split");
    // Both bounds are strict, so each side of the split holds at least one byte.
    EXPECT_GT(split.splitAt, 0u);
    EXPECT_LT(split.splitAt, split.frame.size());

    const FramePlan burst = planWith("burst");
    EXPECT_GE(burst.burstFrames, 1);
    EXPECT_LE(burst.burstFrames, 3);
}

TEST(FaultInjector, ASeedRepeatsTheFaultsAndRateZeroNeverStrikes) {
    FaultInjector first(parseFaults("garbage=0.5,high-byte=0.5"), 4);
    FaultInjector again(parseFaults("garbage=0.5,high-byte=0.5"), 4);
    FaultInjector never(parseFaults("garbage=0,high-byte=0"), 4);
    for (int i = 0; i < 50; ++i) {
        // The two injectors are called in step, because equal seeds give equal plans only after
        // the same number of draws.
        const FramePlan a = first.plan(cleanFrame), b = again.plan(cleanFrame);
        EXPECT_EQ(a.frame, b.frame);
        EXPECT_EQ(a.garbage, b.garbage);
        EXPECT_TRUE(never.plan(cleanFrame).faults.empty());
    }
}

// A bad number drawn after the split shortens the frame: the split must still fall inside it.
TEST(FaultInjector, EveryMixOfFaultsPlansAFrameItCanWrite) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        FaultInjector injector(parseFaults("split=0.5,high-byte=0.3,bad-number=0.3,cr=0.3"), seed);
        FrameGenerator generator(Wiring::star, 1, seed);
        for (int i = 0; i < 200; ++i) {
            const FramePlan plan = injector.plan(generator.nextFrame());
            ASSERT_LT(plan.splitAt, plan.frame.size()) << "seed " << seed << ", frame " << i;
        }
    }
}

}  // namespace
}  // namespace kelvaro::sim
