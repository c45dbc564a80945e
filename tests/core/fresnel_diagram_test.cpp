/*
 * Checks the phasors that fresnelPhasors makes of a history (end points, order, colours and which
 * are left out), then the legend text and the flags that show or hide a phase. Several tests fill
 * a history through historyWithAngles, ask for the phasors in mode "V" or "U" and look one up by
 * its label. Coordinates are centred on (250, 250) with y growing downwards; voltages reach 220
 * from the centre and currents 110.
 */
#include "views/fresnel_diagram.h"

#include <gtest/gtest.h>

#include "acquisition/frame_parser.h"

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

TEST(FresnelDiagram, UTurnsTheCurrentsByTheirDeltaAnglesAndOnlyTheNewestCounts) {
    Phases history = historyWithAngles(0, 0, 0);
    const auto u = fresnelPhasors(historyWithAngles(90, 0, 0), "U", {});
    EXPECT_NEAR(phasorNamed(u, "I1").end.y, 140, 0.01) << "deltaAngle -90 turns I1 up";
    // The voltages do not turn with the record: V1 stays at 250 + 220 = 470 although the angle is
    // 90.
    EXPECT_NEAR(phasorNamed(u, "V1").end.x, 470, 1e-9);

    Phase newest;
    newest.angle = 90;
    saveDataIntoClass(history, newest, 1);  // an older record of angle 0 stays before it
    EXPECT_NEAR(phasorNamed(fresnelPhasors(history, "V", {}), "I1").end.y, 360, 0.01);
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
