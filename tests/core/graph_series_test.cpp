/*
 * Checks how a phase history becomes charts: the records to plot, the axis bounds, the tooltip and
 * axis labels, the titles and the state behind the graph screen. Histories are filled through
 * saveDataIntoClass, saveFrame or saveThreePhasesData, as new readings would be, so the limit on
 * kept records applies here too. GraphScreenState brings the parts together: build and refresh
 * take in the history, and a later choice renews keys, titles and bounds in one step. Bounds hold
 * voltage, current, angle and power, in that order.
 */
#include "views/graph_series.h"

#include <gtest/gtest.h>

#include "acquisition/frame_parser.h"
#include "views/graph_screen_state.h"

namespace kelvaro {
namespace {

// A history whose phase lists hold these records, oldest first.
Phases historyOf(const std::vector<Phase>& records, int list = 1) {
    Phases history;
    for (const Phase& record : records) {
        saveDataIntoClass(history, record, list);
    }
    return history;
}

// Fields without a parameter keep their defaults, and the mode "S" marks the record as star
// wiring, which the screen state test further down relies on.
Phase record(double voltage, double current, std::int64_t angle, std::int64_t activePower) {
    Phase p;
    p.mode = "S";
    p.voltage = voltage;
    p.current = current;
    p.angle = angle;
    p.activePowerInst = activePower;
    return p;
}

TEST(GraphSeries, RecordsCarryTheirPositionFromTheOldest) {
    Phases history;
    for (int i = 0; i < 25; ++i) {
        Phase p = record(230, 5, 0, i);
        saveDataIntoClass(history, p, 1);
    }
    const auto records = changeDataToDisplay(history, "Phase 1");
    // Of the 25 records, 0 to 3 have been dropped and 21 remain. Positions are counted afresh from
    // the oldest one kept, so the record with power 4 has position "0". ASSERT ends the test here
    // on a wrong size, before front() and back() are called.
    ASSERT_EQ(records.size(), 21u);
    EXPECT_EQ(records.front().cpt, "0");
    EXPECT_EQ(records.back().cpt, "20");
    EXPECT_EQ(records.front().phase.activePowerInst, 4);
    EXPECT_TRUE(changeDataToDisplay(history, "Phase 2").empty());
}

TEST(GraphSeries, ANameOtherThanTheThreeChoosesPhase3) {
    const Phases history = historyOf({record(231, 1, 0, 0)}, 3);
    EXPECT_EQ(changeDataToDisplay(history, "Sum Phases").size(), 1u);
    // Names are matched with their case, so the small p falls through to phase 3. Equal addresses
    // show that the result is the list inside the history and not a copy.
    EXPECT_EQ(&phaseListNamed(history, "phase 1"), &history.phase3);
}

// One history with the three mode names that choose which voltage, angle and power are measured;
// the current has no such choice. The same case serves for both the lower and the upper bounds.
struct BoundsCase {
    const char* name;
    std::vector<Phase> records;
    const char* voltageMode;
    const char* angleMode;
    const char* powerMode;
    GraphBounds low;
    GraphBounds high;

    // GoogleTest finds this function through the argument's type and prints the case name in place
    // of the raw bytes of the struct.
    friend void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }
};

class Bounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(Bounds, RunFromOneBelowTheSmallestToOneAboveTheLargest) {
    const BoundsCase& c = GetParam();
    const Phases history = historyOf(c.records);
    EXPECT_EQ(getMinForGraph(history, "Phase 1", c.voltageMode, c.angleMode, c.powerMode), c.low);
    EXPECT_EQ(getMaxForGraph(history, "Phase 1", c.voltageMode, c.angleMode, c.powerMode), c.high);
}

// Fills the line-to-line fields and leaves the plain ones at 0, so bounds taken from the wrong
// field would come out as -1 and 1. The mode stays "S" because the mode names passed to the bounds
// functions choose the fields.
Phase delta(double lineVoltage, std::int64_t deltaAngle, std::int64_t reactive) {
    Phase p = record(0, 0, 0, 0);
    p.deltaVoltage = lineVoltage;
    p.deltaAngle = deltaAngle;
    p.reactivePowerInst = reactive;
    return p;
}

INSTANTIATE_TEST_SUITE_P(Cases, Bounds,
                         testing::Values(BoundsCase{"oneRecord",
                                                    {record(230.1, 5.2, 345, 1150)},
                                                    "V",
                                                    "(I,V)",
                                                    "Actif",
                                                    {229, 4, 344, 1149},
                                                    {231, 6, 346, 1151}},
                                         BoundsCase{
                                             "halvesAwayFromZero",
                                             {record(229.5, -0.5, 0, 0), record(230.4, 0.4, 0, 0)},
                                             "V",
                                             "(I,V)",
                                             "Actif",
                                             {229, -2, -1, -1},
                                             {231, 1, 1, 1}},
                                         BoundsCase{"deltaChoices",
                                                    {delta(400.0, 20, -120), delta(401.6, 25, 35)},
                                                    "U",
                                                    "(I,U)",
                                                    "Reactif",
                                                    {399, -1, 19, -121},
                                                    {403, 1, 26, 36}},
                                         BoundsCase{"hugeValuesStayWithinTheAxis",
                                                    {record(1e21, 0, 0, INT64_MAX)},
                                                    "V",
                                                    "(I,V)",
                                                    "Actif",
                                                    {9007199254740991, -1, -1, 9007199254740991},
                                                    {9007199254740993, 1, 1, 9007199254740993}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphSeries, TheTooltipWritesRealsWithAPointAndIntegersWithout) {
    const ChartRecord r{record(231.4, 5, 12, 0), "7", std::nullopt};
    EXPECT_EQ(chartValueText(valueAt(r, "voltage")), "231.4");
    EXPECT_EQ(chartValueText(valueAt(r, "current")), "5.0");
    EXPECT_EQ(chartValueText(valueAt(r, "angle")), "12");
    // The position is text for the axis and not a measured quantity, so asking for its value
    // throws.
    EXPECT_THROW(valueAt(r, "cpt"), std::invalid_argument);
}

// The tooltip says when the reading was taken and the value with its unit; a reading of a
// capture file, whose time is not known, by its position.
TEST(GraphSeries, TheTooltipSaysTheTimeAndTheValueWithItsUnit) {
    const ChartRecord timed{record(231.4, 5, 12, -300), "7", LocalTime{2026, 12, 18, 9, 5, 3}};
    EXPECT_EQ(chartTooltipText(timed, "voltage"), "09:05:03\n231.4 V");
    EXPECT_EQ(chartTooltipText(timed, "current"), "09:05:03\n5.0 A");
    // The degree sign follows the number directly; the other units are set off by a space.
    EXPECT_EQ(chartTooltipText(timed, "angle"), "09:05:03\n12°");
    EXPECT_EQ(chartTooltipText(timed, "activePowerInst"), "09:05:03\n-300 W");
    const ChartRecord untimed{record(231.4, 5, 12, 0), "7", std::nullopt};
    EXPECT_EQ(chartTooltipText(untimed, "voltage"), "reading 7\n231.4 V");
}

// Each record takes the time its frame was read at; the oldest time leaves with its record.
TEST(GraphSeries, RecordsTakeTheTimesTheirFramesWereReadAt) {
    Phases history;
    FrameRecords frame{};
    for (int second = 0; second < 25; ++second) {
        // Just the first record of the frame is filled, yet the test reads phase 2 below: saving a
        // frame adds a record with the frame's time to that list too.
        frame[0] = record(230, 5, 0, second);
        saveFrame(history, frame, LocalTime{2026, 12, 18, 9, 5, second});
    }
    const auto records = changeDataToDisplay(history, "Phase 2");
    ASSERT_EQ(records.size(), 21u);
    // Seconds 0 to 3 left together with their records, so the 21 remaining times run from 4 to 24.
    // A time kept out of step with its record would show here.
    EXPECT_EQ(records.front().readAt->second, 4);
    EXPECT_EQ(records.back().readAt->second, 24);
}

// The expected step is the count divided by five, rounded up, and positions left over are shared
// between both ends. For 12 records the step is 3; four labels span 9 of the 11 intervals, so the
// first label stands at 1 and the last at 10.
TEST(GraphSeries, TheHorizontalAxisLabelsAtMostFivePositions) {
    const std::vector<std::pair<std::size_t, std::vector<std::size_t>>> cases = {
        {0, {}},
        {1, {0}},
        {5, {0, 1, 2, 3, 4}},
        {8, {0, 2, 4, 6}},
        {12, {1, 4, 7, 10}},
        {21, {0, 5, 10, 15, 20}}};
    for (const auto& [count, positions] : cases) {
        EXPECT_EQ(labelledPositions(count), positions) << count << " records";
    }
}

TEST(GraphTitles, NameThePhaseAndItsLineVoltage) {
    EXPECT_EQ(changeGraphTitle("Phase 2", "V"), "Voltage V2");
    EXPECT_EQ(changeGraphTitle("Phase 3", "U"), "Voltage U32");
    EXPECT_EQ(changeGraphTitle("Phase 1", "(I,V)"), "Angle (I1,V1)");
    EXPECT_EQ(changeGraphTitle("Phase 2", "(I,U)"), "Angle (I2,U13)");
    EXPECT_EQ(changeGraphTitle("Sum", "V"), "Voltage V1");
    EXPECT_EQ(changeGraphTitle("Phase 1", "other"), "Voltage U12");
    EXPECT_EQ(changeVoltageMode("U"), "deltaVoltage");
    EXPECT_EQ(changeAngleMode("(I,V)"), "angle");
    EXPECT_EQ(changePowerMode("Reactif"), "reactivePowerInst");
}

// The order of the steps of each action is what the user sees until the next tick.
class GraphScreen : public testing::Test {
  protected:
    GraphScreen() {
        const std::string frame =
            "A,D,4000,52,20,1150,-300,1140,-310,987,-78,60\n"
            "B,D,4010,48,25,1050,-380,1045,-385,950,-80,60\n"
            "C,D,4020,50,30,1100,-350,1090,-355,970,-79,60\n"
            "T,D,4000,150,20,3300,-1030,3275,-1050,2907,-237,60\n";
        // Three equal frames make the size of the plotted data tell the whole history (3) from its
        // newest record (1).
        for (int i = 0; i < 3; ++i) {
            saveThreePhasesData(history, std::vector<std::uint8_t>(frame.begin(), frame.end()));
        }
        // build comes first and refresh second, so each test starts from a screen that has already
        // taken in its first data and knows the wiring mode.
        state.build(history);
        state.refresh(history);
    }
    Phases history;
    GraphScreenState state;
};

TEST_F(GraphScreen, StartsOnPhase1WithTitlesAndBoundsFromTheFirstData) {
    EXPECT_EQ(state.dataInitialised, 1);
    EXPECT_EQ(state.voltageGraphTitle, "Voltage V1");
    EXPECT_EQ(state.angleGraphTitle, "Angle (I1,V1)");
    EXPECT_EQ(state.dataToDisplay.size(), 3u);
    // The frame gives a line voltage of 400.0 V; divided by the square root of 3 it is 230.9,
    // rounded 231, and the bound is 230. The angle of 20 less 30 is -10, held as 350, so its bound
    // is 349.
    EXPECT_EQ(state.minForGraph, (GraphBounds{230, 4, 349, 1149}));
    EXPECT_EQ(state.modeLetter, "D");
    EXPECT_TRUE(state.deltaChoicesShown());
}

// A choice shows the whole history the new way at once, with the bounds of what it plots.
TEST_F(GraphScreen, AChoiceRedrawsTheWholeHistoryWithItsBounds) {
    state.chooseVoltage(history, "U");
    EXPECT_EQ(state.voltageKey, "deltaVoltage");
    EXPECT_EQ(state.voltageGraphTitle, "Voltage U12");
    // 399 is one below the line voltage of 400. The bounds follow the choice at once, without
    // another build or refresh.
    EXPECT_EQ(state.minForGraph[0], 399);
    EXPECT_EQ(state.dataToDisplay.size(), 3u);

    state.choosePower(history, "Reactif");
    EXPECT_EQ(state.powerKey, "reactivePowerInst");
    EXPECT_EQ(state.minForGraph[3], -301);
    EXPECT_EQ(state.maxForGraph[3], -299);
}

TEST_F(GraphScreen, DeltaPhase2HidesThePowerChart) {
    state.choosePhase(history, "Phase 2");
    // The chart is hidden for this phase in delta wiring. The angle title still names V2, because
    // changing the phase keeps the angle choice made before.
    EXPECT_FALSE(state.powerChartShown());
    EXPECT_EQ(state.angleGraphTitle, "Angle (I2,V2)");
    state.chooseAngle(history, "(I,U)");
    EXPECT_EQ(state.angleGraphTitle, "Angle (I2,U13)");
    // The second line of the frame has a delta angle of 25, so the bound is 24; the first line's
    // 20 would give 19.
    EXPECT_EQ(state.minForGraph[2], 24);
}

// A star frame after line-voltage choices: the charts go back to what star wiring offers, keys,
// titles and bounds together, so no chart plots one key under another's title and bounds.
TEST(GraphScreenState, StarWiringFallsBackToTheFirstChoicesAtTheNextBuild) {
    Phases history = historyOf({record(230, 5, 10, 100)});
    GraphScreenState state;
    state.build(history);
    // Set by hand because the history is a star one: it puts the screen in the state a delta frame
    // would leave, in which the two line-voltage choices are offered.
    state.modeLetter = "D";
    state.chooseVoltage(history, "U");
    state.chooseAngle(history, "(I,U)");
    state.refresh(history);  // the star record brings "S" back
    // The fallback is checked after this second build, once refresh has brought the new mode
    // letter in. The bounds 229 and 9 below come from the plain voltage of 230 and angle of 10.
    state.build(history);
    EXPECT_EQ(state.voltageMode, "V");
    EXPECT_EQ(state.voltageKey, "voltage");
    EXPECT_EQ(state.angleKey, "angle");
    EXPECT_EQ(state.voltageGraphTitle, "Voltage V1");
    EXPECT_EQ(state.angleGraphTitle, "Angle (I1,V1)");
    EXPECT_EQ(state.minForGraph[0], 229);
    EXPECT_EQ(state.minForGraph[2], 9);
}

TEST(GraphScreenState, AnEmptyHistoryChangesNothingButTheChoice) {
    const Phases history;
    GraphScreenState state;
    state.build(history);
    state.refresh(history);
    EXPECT_EQ(state.dataInitialised, 0);
    EXPECT_FALSE(GraphScreenState::chartsShown(history));
    // Choosing a phase works without data: the selection and the titles change at once, so the
    // screen is right when the first record arrives.
    state.choosePhase(history, "Phase 3");
    EXPECT_EQ(state.selectedPhase, "Phase 3");
    EXPECT_EQ(state.voltageGraphTitle, "Voltage V3");
    // There is nothing to measure, so the upper bounds are 10 for all four charts.
    EXPECT_EQ(state.maxForGraph, (GraphBounds{10, 10, 10, 10}));
    state.chooseVoltage(history, "U");
    EXPECT_TRUE(state.dataToDisplay.empty());
}

}  // namespace
}  // namespace kelvaro
