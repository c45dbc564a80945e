#include "views/fresnel_diagram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "acquisition/frame_parser.h"
#include "frames.h"

namespace kelvaro {
namespace {

// A history holding one record in each phase list, with these angles (and delta angles).
Phases historyWithAngles(std::int64_t phi1, std::int64_t phi2, std::int64_t phi3) {
    Phases history;
    const std::int64_t angles[] = {phi1, phi2, phi3};
    for (int line = 1; line <= 3; ++line) {
        Phase p;
        p.mode = "S";
        p.angle = angles[line - 1];
        // The opposite sign lets a test tell which angle turned a current: 90 puts I1 at y 360 in
        // mode "V", while the delta angle of -90 puts it at y 140 in mode "U".
        p.deltaAngle = -angles[line - 1];
        p.current = 1.5;
        p.voltage = 230;
        saveDataIntoClass(history, p, line);
    }
    return history;
}

// The result refers into the vector, which must outlive its use. A missing label throws, so the
// test fails with the label in its message.
const Phasor& phasorNamed(const std::vector<Phasor>& phasors, const std::string& label) {
    for (const Phasor& phasor : phasors) {
        if (phasor.label == label) {
            return phasor;
        }
    }
    throw std::out_of_range("no phasor " + label);
}

struct EndCase {
    const char* label;
    std::int64_t phi1;
    double x;
    double y;
};

class PhasorEnd : public testing::TestWithParam<EndCase> {};

// The reference end points of the diagram, with its factor of 3.14 for pi.
TEST_P(PhasorEnd, IsWhereTheDiagramHasAlwaysDrawnIt) {
    const auto phasors = fresnelPhasors(historyWithAngles(GetParam().phi1, 0, 0), "V", {});
    const Phasor& phasor = phasorNamed(phasors, GetParam().label);
    // The tolerance is tight enough to tell 3.14 from pi. V3 lies at 120 degrees, where 250 + 220
    // * cos(120 * 3.14 / 180) is 140.2; pi would give 140.0.
    EXPECT_NEAR(phasor.end.x, GetParam().x, 0.005);
    EXPECT_NEAR(phasor.end.y, GetParam().y, 0.005);
    EXPECT_EQ(phasor.start.x, 250);
    EXPECT_EQ(phasor.start.y, 250);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhasorEnd,
    testing::Values(EndCase{"V1", 0, 470, 250}, EndCase{"V3", 0, 140.2, 59.36},
                    EndCase{"V2", 0, 139.6, 440.29}, EndCase{"I1", 0, 360, 250},
                    EndCase{"I1", 30, 345.28, 304.97}, EndCase{"I1", 90, 250.09, 360},
                    // Any whole number of degrees: 720 is 0; -450 is 270, straight up.
                    EndCase{"I1", 720, 360, 250}, EndCase{"I1", -450, 249.74, 140.0}));

TEST(FresnelDiagram, DrawsInOrderWithColoursAndLabelCorners) {
    const auto phasors = fresnelPhasors(historyWithAngles(0, 0, 0), "V", {});
    std::vector<std::string> labels;
    for (const Phasor& p : phasors) {
        labels.push_back(p.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"V1", "V3", "V2", "I1", "I3", "I2"}));
    const Phasor& i1 = phasorNamed(phasors, "I1");
    // ASSERT stops here if there is no corner, because the next lines dereference the optional.
    // The corner lies 10 right of and 10 below the end of I1 at (360, 250).
    ASSERT_TRUE(i1.labelCorner);
    EXPECT_NEAR(i1.labelCorner->x, 370, 1e-9);
    EXPECT_NEAR(i1.labelCorner->y, 260, 1e-9);
    EXPECT_EQ(colourText(phasorNamed(phasors, "V2").colour), "#FFF44336");
    EXPECT_EQ(colourText(phasorNamed(phasors, "I3").colour), "#FF4CAF50");
}

TEST(FresnelDiagram, OnlyWhatIsShownAndHasARecordIsDrawn) {
    EXPECT_TRUE(fresnelPhasors(Phases{}, "V", {}).empty()) << "only the frame before any data";
    const Phases history = historyWithAngles(0, 0, 0);
    EXPECT_TRUE(fresnelPhasors(history, "V", {false, false, false}).empty());
    const auto onlyTwo = fresnelPhasors(history, "V", {false, true, false});
    ASSERT_EQ(onlyTwo.size(), 2u);
    EXPECT_EQ(onlyTwo[0].label, "V2");
    EXPECT_EQ(onlyTwo[1].label, "I2");
    EXPECT_EQ(onlyTwo[1].colour, 0xFFF44336u);

    // One record in the first list brings out all three voltages, but of the currents just its
    // own: 3 + 1 = 4.
    Phases firstLineOnly;
    saveDataIntoClass(firstLineOnly, Phase{}, 1);
    EXPECT_EQ(fresnelPhasors(firstLineOnly, "V", {}).size(), 4u) << "V1 V3 V2 I1";
}

// A current keeps its direction in "U": only the voltages drawn change, to the line voltages.
TEST(FresnelDiagram, UKeepsTheCurrentsAndOnlyTheNewestCounts) {
    Phases history = historyWithAngles(0, 0, 0);
    const auto u = fresnelPhasors(historyWithAngles(90, 0, 0), "U", {});
    EXPECT_NEAR(phasorNamed(u, "I1").end.y, 360, 0.01) << "angle 90 turns I1 down, as in V";
    // deltaAngle -90, that is 270: U12 is I1 turned back by it, straight to the left.
    EXPECT_NEAR(phasorNamed(u, "U12").end.x, 30, 0.01);
    EXPECT_THROW(phasorNamed(u, "V1"), std::out_of_range);

    Phase newest;
    newest.angle = 90;
    saveDataIntoClass(history, newest, 1);  // an older record of angle 0 stays before it
    EXPECT_NEAR(phasorNamed(fresnelPhasors(history, "V", {}), "I1").end.y, 360, 0.01);
}

Phases historyOf(const std::string& frames) {
    Phases history;
    saveThreePhasesData(history, test::bytesOf(frames));
    return history;
}

// Where a phasor points, in degrees counter-clockwise from the x axis, read off its end point.
double drawnDirection(const Phasor& phasor) {
    const double degrees =
        std::atan2(phasor.start.y - phasor.end.y, phasor.end.x - phasor.start.x) * 180 /
        std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

// How far a phasor turns clockwise to reach another, in 0..360 degrees.
double clockwiseFrom(const Phasor& from, const Phasor& to) {
    const double turn = drawnDirection(from) - drawnDirection(to);
    return turn < 0 ? turn + 360 : turn;
}

struct DirectionCase {
    const char* voltageMode;
    const char* label;
    double degrees;  // worked by hand
    double length;
};

class BalancedDelta : public testing::TestWithParam<DirectionCase> {};

// Every current lags its line voltage by 20 degrees (the device's angle), so by 350, 290 and 50
// degrees its phase voltage. By hand: I1 at 0 - 350 = 10, I2 at 240 - 290 = 310, I3 at 120 - 50
// = 70 degrees, in either mode; U12 = V1 - V2 leads V1 by 30 degrees, U13 = V1 - V3 lags it by
// 30 (330), U32 = V3 - V2 stands at 90, each 20 degrees ahead of its phase's current. The tips
// are within a pixel of those directions: the diagram's 3.14 for pi turns a phasor by up to 0.2
// degrees.
TEST_P(BalancedDelta, PutsEachPhasorWhereThePhysicsDoes) {
    const DirectionCase& c = GetParam();
    const auto phasors = fresnelPhasors(historyOf(test::deltaFrame), c.voltageMode, {});
    const Phasor& phasor = phasorNamed(phasors, c.label);
    const double radians = c.degrees * std::numbers::pi / 180;
    EXPECT_NEAR(phasor.end.x, 250 + c.length * std::cos(radians), 1.0);
    EXPECT_NEAR(phasor.end.y, 250 - c.length * std::sin(radians), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BalancedDelta,
    testing::Values(DirectionCase{"V", "V1", 0, 220}, DirectionCase{"V", "V2", 240, 220},
                    DirectionCase{"V", "V3", 120, 220}, DirectionCase{"V", "I1", 10, 110},
                    DirectionCase{"V", "I2", 310, 110}, DirectionCase{"V", "I3", 70, 110},
                    DirectionCase{"U", "U12", 30, 220}, DirectionCase{"U", "U13", 330, 220},
                    DirectionCase{"U", "U32", 90, 220}, DirectionCase{"U", "I1", 10, 110},
                    DirectionCase{"U", "I2", 310, 110}, DirectionCase{"U", "I3", 70, 110}),
    [](const testing::TestParamInfo<DirectionCase>& info) {
        return std::string(info.param.voltageMode) + "_" + info.param.label;
    });

TEST(FresnelDiagram, UDrawsTheLineVoltagesInTheirPhasesColoursAndOrder) {
    const auto phasors = fresnelPhasors(historyOf(test::deltaFrame), "U", {});
    std::vector<std::string> labels;
    for (const Phasor& p : phasors) {
        labels.push_back(p.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"U12", "U32", "U13", "I1", "I3", "I2"}));
    EXPECT_EQ(phasorNamed(phasors, "U12").colour, phaseColour(1));
    EXPECT_EQ(phasorNamed(phasors, "U13").colour, phaseColour(2));
    EXPECT_EQ(phasorNamed(phasors, "U32").colour, phaseColour(3));
    const Phasor& u13 = phasorNamed(phasors, "U13");
    ASSERT_TRUE(u13.labelCorner);
    EXPECT_NEAR(u13.labelCorner->x, u13.end.x + 10, 1e-9);
    EXPECT_NEAR(u13.labelCorner->y, u13.end.y + 10, 1e-9);
    EXPECT_NEAR(std::hypot(u13.end.x - 250, u13.end.y - 250), 220, 1e-9);
}

// The drawn angle from each line voltage to its current is the legend's deltaAngle, and the
// current stands at its angle from its phase voltage, also where the meter's two angles do not
// agree with each other (to the 0.2 degrees that the 3.14 for pi turns a phasor by).
TEST(FresnelDiagram, TheDrawnAnglesAreTheLegendsOnes) {
    Phases history;
    const std::int64_t angles[] = {0, 300, 45};
    const std::int64_t deltaAngles[] = {45, 10, 350};
    for (int line = 1; line <= 3; ++line) {
        Phase p;
        p.mode = "D";
        p.angle = angles[line - 1];
        p.deltaAngle = deltaAngles[line - 1];
        saveDataIntoClass(history, p, line);
    }
    const auto u = fresnelPhasors(history, "U", {});
    const auto v = fresnelPhasors(history, "V", {});
    const char* pairs[3][3] = {{"U12", "V1", "I1"}, {"U13", "V2", "I2"}, {"U32", "V3", "I3"}};
    for (int i = 0; i < 3; ++i) {
        const Phasor& current = phasorNamed(u, pairs[i][2]);
        EXPECT_NEAR(clockwiseFrom(phasorNamed(u, pairs[i][0]), current),
                    static_cast<double>(deltaAngles[i]), 0.3)
            << pairs[i][0];
        EXPECT_NEAR(clockwiseFrom(phasorNamed(v, pairs[i][1]), current),
                    static_cast<double>(angles[i]), 0.3)
            << pairs[i][1];
        EXPECT_NEAR(current.end.x, phasorNamed(v, pairs[i][2]).end.x, 1e-9);
        EXPECT_NEAR(current.end.y, phasorNamed(v, pairs[i][2]).end.y, 1e-9);
    }
    // By hand: I1 at 0 degrees, U12 45 degrees ahead of it.
    EXPECT_NEAR(phasorNamed(u, "I1").end.x, 360, 1e-9);
    EXPECT_NEAR(phasorNamed(u, "U12").end.x, 250 + 220 * std::cos(std::numbers::pi / 4), 0.5);
    EXPECT_NEAR(phasorNamed(u, "U12").end.y, 250 - 220 * std::sin(std::numbers::pi / 4), 0.5);
}

// A single-phase meter still sends lines 2 and 3, filled with zeros: they are no phases.
TEST(FresnelDiagram, SinglePhaseWiringDrawsPhase1Only) {
    const Phases history = historyOf(
        "A,M,2301,52,15,1,1,1,1,1,1,60\nB,M,0,0,0,0,0,0,0,0,0,60\n"
        "C,M,0,0,0,0,0,0,0,0,0,60\nT,M,2301,52,15,1,1,1,1,1,1,60\n");
    for (const char* mode : {"V", "U"}) {
        std::vector<std::string> labels;
        for (const Phasor& p : fresnelPhasors(history, mode, {})) {
            labels.push_back(p.label);
        }
        EXPECT_EQ(labels,
                  (std::vector<std::string>{mode == std::string("V") ? "V1" : "U12", "I1"}));
    }
    const auto lines = fresnelLegendLines(history, "V");
    EXPECT_EQ(lines[0], "(I1,V1) : 15\u00B0, 5.2 A, 230.1 V");
    EXPECT_EQ(lines[1], "(I2,V2) : \u2014");
    EXPECT_EQ(fresnelLegendLines(history, "U")[2], "(I3,U32) : \u2014");
}

TEST(FresnelLegend, WritesAngleCurrentAndVoltageOfTheNewestRecords) {
    Phases history = historyWithAngles(30, 0, 0);
    Phase p;
    p.angle = 30;
    p.deltaAngle = -2;
    p.current = 1.5;
    p.voltage = 230;
    p.deltaVoltage = 400.25;
    saveDataIntoClass(history, p, 1);
    EXPECT_EQ(fresnelLegendLines(history, "V")[0], "(I1,V1) : 30\u00B0, 1.5 A, 230.0 V");
    EXPECT_EQ(fresnelLegendLines(history, "U")[0], "(I1,U12) : -2\u00B0, 1.5 A, 400.25 V");
    // Just the first 11 characters are compared, up to the values. The legend names the line
    // voltage by two lines (U12, U32), whereas the check box row below writes the plain phase
    // number.
    EXPECT_EQ(fresnelLegendLines(history, "U")[2].substr(0, 11), "(I3,U32) : ");
    EXPECT_EQ(checkBoxRowText("U", "2"), "U2 : ");
    EXPECT_EQ(checkBoxRowText("V", "3"), "V3 : ");
}

TEST(FresnelShowFlags, ToggleTheNamedPhase) {
    FresnelShowFlags flags;
    flags.toggle("2");
    // A name that is neither "1" nor "2" flips the third flag, so "x" hides phase 3. All flags
    // start as shown.
    flags.toggle("x");
    EXPECT_TRUE(flags.showPhase1);
    EXPECT_FALSE(flags.showPhase2);
    EXPECT_FALSE(flags.showPhase3);
    EXPECT_EQ(&FresnelShowFlags::instance(), &FresnelShowFlags::instance());
}

}  // namespace
}  // namespace kelvaro
