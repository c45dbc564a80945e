/*
 * Checks how a meter's phase records become the texts of the data screen. Records made by hand go
 * straight to updateDataPhase; later tests parse whole text frames into a Phases history with
 * saveThreePhasesData and read it back by tab name, by phase number or through DataScreenState.
 * Phase numbers 1 to 3 are the lines and 4 is the sum, and the record's mode letter decides which
 * of them show numbers, dashes or nothing. A default DataPhase is the expected result wherever
 * there is no single record to show. The DataScreenState tests depend on call order, since refresh
 * and choose change different parts of one state.
 */
#include "views/data_phase.h"

#include <gtest/gtest.h>

#include "acquisition/frame_parser.h"
#include "frames.h"
#include "views/data_screen_state.h"

namespace kelvaro {
namespace {

using Texts5 = std::array<std::string, 5>;
using Texts3 = std::array<std::string, 3>;

// The field values differ from one another, so a text built from the wrong field fails the
// comparison. The negative reactive powers check that the sign survives.
Phase exampleRecord(const std::string& mode) {
    Phase p;
    p.mode = mode;
    p.voltage = 231.4;
    p.current = 2.5;
    p.angle = 12;
    p.deltaAngle = 42;
    p.deltaVoltage = 400.9;
    p.activePowerInst = 560;
    p.reactivePowerInst = -40;
    p.activeEnergy = 1200;
    p.reactiveEnergy = 85;
    p.activePowerAv = 555;
    p.reactivePowerAv = -38;
    p.timingSec = 60;
    return p;
}

// These three arrays are exampleRecord written out by hand, so a value changed there must be
// changed here too: voltage 231.4 gives "231.4 V" and timingSec 60 gives "Average on 60 s".
const Texts5 exampleMeasures = {"231.4 V", "2.5 A", "12 \u00B0", "42 \u00B0", "400.9 V"};
const Texts5 exampleInstants = {"Instantaneous", "560 W", "-40 Var", "1200 W.h", "85 Var.h"};
const Texts3 exampleAverages = {"Average on 60 s", "555 W", "-38 Var"};

// powerDashes keeps the measures and puts "-" before each power unit; absent puts a long dash in
// place of number and unit alike. The "Instantaneous" title stays in both.
enum class Shown { numbers, powerDashes, absent };

struct FormatCase {
    const char* mode;
    int phaseNumber;
    Shown shown;
};

class UpdateDataPhase : public testing::TestWithParam<FormatCase> {};

// The second delta line carries no powers; the second and third lines of a single-phase meter
// (any letter but "D" and "S", as the mode name says) carry no phase at all.
TEST_P(UpdateDataPhase, DashesWhatTheLineDoesNotCarry) {
    const DataPhase texts = updateDataPhase(exampleRecord(GetParam().mode), GetParam().phaseNumber);
    switch (GetParam().shown) {
        case Shown::numbers:
            EXPECT_EQ(texts.measureTexts, exampleMeasures);
            EXPECT_EQ(texts.instantTexts, exampleInstants);
            EXPECT_EQ(texts.averageTexts, exampleAverages);
            break;
        case Shown::powerDashes:
            EXPECT_EQ(texts.measureTexts, exampleMeasures);
            EXPECT_EQ(texts.instantTexts,
                      (Texts5{"Instantaneous", "- W", "- Var", "- W.h", "- Var.h"}));
            EXPECT_EQ(texts.averageTexts, (Texts3{"Average on - s", "- W", "- Var"}));
            break;
        case Shown::absent:
            EXPECT_EQ(texts.measureTexts,
                      (Texts5{"\u2014", "\u2014", "\u2014", "\u2014", "\u2014"}));
            EXPECT_EQ(texts.instantTexts,
                      (Texts5{"Instantaneous", "\u2014", "\u2014", "\u2014", "\u2014"}));
            EXPECT_EQ(texts.averageTexts, (Texts3{"Average on \u2014 s", "\u2014", "\u2014"}));
            break;
    }
    // The flag is true for a missing phase alone: the second delta line, with its powers dashed,
    // must still report false.
    EXPECT_EQ(texts.absent, GetParam().shown == Shown::absent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateDataPhase,
    testing::Values(FormatCase{"D", 2, Shown::powerDashes}, FormatCase{"D", 1, Shown::numbers},
                    FormatCase{"D", 3, Shown::numbers}, FormatCase{"D", 4, Shown::numbers},
                    FormatCase{"S", 2, Shown::numbers}, FormatCase{"S", 3, Shown::numbers},
                    FormatCase{"M", 1, Shown::numbers}, FormatCase{"M", 2, Shown::absent},
                    FormatCase{"M", 3, Shown::absent}, FormatCase{"M", 4, Shown::numbers},
                    FormatCase{"d", 2, Shown::absent}));

// Fields left at their defaults are still written as numbers. Voltage and current keep one decimal
// even when whole ("230.0 V", "0.0 A"), while powers have none ("0 W").
TEST(UpdateDataPhase, WritesEveryNumberInItsNumberText) {
    Phase p;
    p.voltage = 230.0;
    p.reactivePowerInst = -40;
    const DataPhase texts = updateDataPhase(p, 1);
    EXPECT_EQ(texts.measureTexts[0], "230.0 V");
    EXPECT_EQ(texts.measureTexts[1], "0.0 A");
    EXPECT_EQ(texts.instantTexts[1], "0 W");
    EXPECT_EQ(texts.instantTexts[2], "-40 Var");
}

// The start texts are not a formatted zero record: they read "0V", where a record with zero
// voltage would give "0.0 V".
TEST(DataPhase, StartsWithTheStartTexts) {
    const DataPhase texts;
    EXPECT_EQ(texts.measureTexts, (Texts5{"0V", "0A", "0\u00B0", "0\u00B0", "0V"}));
    EXPECT_EQ(texts.instantTexts, (Texts5{"Instantaneous", "0", "0", "0", "0"}));
    EXPECT_EQ(texts.averageTexts, (Texts3{"Average on Xs", "0", "0"}));
}

TEST(ChangeLegendNames, FollowTheChoiceAndFallBackToPhase1) {
    EXPECT_EQ(changeLegendNames("Phase 2"), (Texts5{"V", "I", "(I2,V2)", "(I2, U13)", "U13"}));
    EXPECT_EQ(changeLegendNames("Phase 3"), (Texts5{"V", "I", "(I3,V3)", "(I3, U32)", "U32"}));
    for (const char* other : {"Phase 1", "All Phases", "Sum Phases", ""}) {
        EXPECT_EQ(changeLegendNames(other), (Texts5{"V", "I", "(I1,V1)", "(I1, U12)", "U12"}));
    }
}

// Starts from an empty history each time, so a test that needs several frames in sequence must add
// the later ones itself.
Phases historyOf(const std::string& frames) {
    Phases history;
    saveThreePhasesData(history, test::bytesOf(frames));
    return history;
}

TEST(ChangeTabsValues, TakesTheNewestRecordOfTheChosenLine) {
    Phases history = historyOf(test::starFrame);
    saveThreePhasesData(history, test::bytesOf(test::deltaFrame));
    EXPECT_EQ(changeTabsValues(history, "Phase 1").measureTexts[0], "230.9 V");
    // The dash proves that the newer delta frame was read: the star frame's second line would have
    // shown a number.
    EXPECT_EQ(changeTabsValues(history, "Phase 2").instantTexts[1], "- W");
    EXPECT_EQ(changeTabsValues(history, "Sum Phases").instantTexts[1], "3300 W");
    EXPECT_EQ(changeTabsValues(history, "All Phases"), DataPhase{});
    Phases onlyFirstLine;  // the parser never stores part of a frame; a history made by hand may
    saveDataIntoClass(onlyFirstLine, history.phase1.back(), 1);
    EXPECT_EQ(changeTabsValues(onlyFirstLine, "Phase 3"), DataPhase{});
}

TEST(ModeName, IsEmptyUntilRecordsArriveThenNamesTheLetter) {
    EXPECT_EQ(modeName(Phases{}, "D"), "");
    const Phases history = historyOf(test::starFrame);
    EXPECT_EQ(modeName(history, "D"), "Delta");
    EXPECT_EQ(modeName(history, "S"), "Star");
    EXPECT_EQ(modeName(history, "M"), "Monophase");
    EXPECT_EQ(modeName(history, "d"), "Monophase");
}

TEST(DataScreenState, ATickRedoesEveryBlockFromTheNewestRecords) {
    DataScreenState state;
    // Without records a refresh reports no change and leaves the blocks at their start texts.
    EXPECT_FALSE(state.refresh(Phases{}));
    EXPECT_EQ(state.phase1Values, DataPhase{});

    const Phases history = historyOf(test::deltaFrame);
    EXPECT_TRUE(state.refresh(history));
    EXPECT_EQ(state.modeLetter, "D");
    EXPECT_EQ(state.phase1Values.measureTexts[4], "400.0 V");
    EXPECT_EQ(state.phase2Values.averageTexts[0], "Average on - s");
    EXPECT_EQ(state.sumValues.instantTexts[1], "3300 W");
    EXPECT_EQ(state.selectedValues, DataPhase{}) << "All Phases has no single block";

    // Once disposed, the state ignores even new records: the star frame would have turned the
    // letter to "S", but it stays "D".
    state.disposed = true;
    EXPECT_FALSE(state.refresh(historyOf(test::starFrame)));
    EXPECT_EQ(state.modeLetter, "D");
}

TEST(DataScreenState, AChoiceFillsTheSingleBlockAtOnceAndLeavesTheRestForTheTick) {
    DataScreenState state;
    // With no records the choice itself is kept, but the legends stay on those of Phase 1.
    state.choose(Phases{}, "Phase 3");
    EXPECT_EQ(state.selectedPhase, "Phase 3");
    EXPECT_EQ(state.selectedLegends, changeLegendNames("Phase 1")) << "no records yet";

    const Phases history = historyOf(test::starFrame);
    state.choose(history, "Phase 3");
    EXPECT_EQ(state.selectedLegends, changeLegendNames("Phase 3"));
    EXPECT_EQ(state.selectedValues.measureTexts[0], "230.5 V");
    // The chosen line's own block still holds its start texts, because choose fills the selected
    // block and the mode letter, and refresh does the rest.
    EXPECT_EQ(state.phase3Values, DataPhase{});
    EXPECT_EQ(state.modeLetter, "S");
}

TEST(PhaseAbsent, OnlyPhases2And3OfASinglePhaseRecord) {
    const Phases mono = historyOf(
        "A,M,2301,52,15,1,1,1,1,1,1,60\nB,M,0,0,0,0,0,0,0,0,0,60\n"
        "C,M,0,0,0,0,0,0,0,0,0,60\nT,M,2301,52,15,1,1,1,1,1,1,60\n");
    EXPECT_FALSE(phaseAbsent(mono, 1));
    EXPECT_TRUE(phaseAbsent(mono, 2));
    EXPECT_TRUE(phaseAbsent(mono, 3));
    EXPECT_FALSE(phaseAbsent(mono, 4)) << "the sum line is the meter's one phase";
    EXPECT_EQ(changeTabsValues(mono, "Sum Phases").instantTexts[1], "1 W");
    const Phases star = historyOf(test::starFrame);
    const Phases delta = historyOf(test::deltaFrame);
    for (int phase = 1; phase <= 3; ++phase) {
        EXPECT_FALSE(phaseAbsent(star, phase));
        EXPECT_FALSE(phaseAbsent(delta, phase));
        // An empty history has no mode letter yet, so no phase counts as absent.
        EXPECT_FALSE(phaseAbsent(Phases{}, phase));
    }
}

// A refresh that finds the records it was made from has nothing to redo.
TEST(DataScreenState, ARefreshOnTheSameRecordsRedoesNothing) {
    DataScreenState state;
    Phases history = historyOf(test::starFrame);
    EXPECT_TRUE(state.refresh(history));
    EXPECT_FALSE(state.refresh(history));
    saveThreePhasesData(history, test::bytesOf(test::deltaFrame));
    EXPECT_TRUE(state.refresh(history));
    EXPECT_EQ(state.modeLetter, "D");
    // This frame adds records equal to the last ones, so the comparison must go by values; a check
    // on the number of records would report a change here.
    saveThreePhasesData(history, test::bytesOf(test::deltaFrame));
    EXPECT_FALSE(state.refresh(history)) << "the same values again";
}

// The first flag marks a title column, whose first cell is bold; the second stands for delta. A
// power column underlines its first cell when it holds values, and keeps five rows even without
// delta.
TEST(ColumnCells, MeasureColumnsShowThreeRowsUnlessDelta) {
    const std::array<std::string, 5> texts = {"a", "b", "c", "d", "e"};
    EXPECT_EQ(columnCells(texts, false, false, ColumnKind::measure).size(), 3u);
    EXPECT_EQ(columnCells(texts, false, true, ColumnKind::measure).size(), 5u);
    const auto legends = columnCells(texts, true, false, ColumnKind::measure);
    EXPECT_TRUE(legends[0].bold && !legends[0].underline);

    const auto values = columnCells(texts, false, false, ColumnKind::power);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_TRUE(values[0].underline && !values[0].bold);
    EXPECT_FALSE(values[1].underline);
    const auto titles = columnCells(texts, true, true, ColumnKind::power);
    EXPECT_TRUE(titles[0].bold && !titles[0].underline);
}

}  // namespace
}  // namespace kelvaro
