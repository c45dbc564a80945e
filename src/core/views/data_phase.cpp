/*
 * Turns the last record of a phase's history into the texts of a tab. changeTabsValues finds the
 * list by the tab's title and passes its last record, with the tab's number, to updateDataPhase,
 * where the record's mode letter decides between numbers and dashes. Nothing is kept between
 * calls.
 */
#include "views/data_phase.h"

#include "text/number_text.h"

namespace kelvaro {

namespace {

template <typename Number>
std::string withUnit(Number value, std::string_view unit) {
    return numberText(value) + std::string(unit);
}

// The place in the table gives the number: "Phase 1" is 1 and "Sum Phases" is 4. An unknown title
// returns null and leaves number as it was.
const PhaseList* listOf(const Phases& history, std::string_view choice, int& number) {
    const std::pair<std::string_view, const PhaseList*> lines[] = {{"Phase 1", &history.phase1},
                                                                   {"Phase 2", &history.phase2},
                                                                   {"Phase 3", &history.phase3},
                                                                   {"Sum Phases", &history.sum}};
    for (int i = 0; i < 4; ++i) {
        if (lines[i].first == choice) {
            number = i + 1;
            return lines[i].second;
        }
    }
    return nullptr;
}

DataPhase absentDataPhase() {
    const std::string dash(absentText);
    DataPhase texts;
    texts.measureTexts = {dash, dash, dash, dash, dash};
    texts.instantTexts = {"Instantaneous", dash, dash, dash, dash};
    texts.averageTexts = {"Average on " + dash + " s", dash, dash};
    texts.absent = true;
    return texts;
}

// Any number but 1 and 2 gives phase 3, so callers check the range first.
const PhaseList& phaseList(const Phases& history, int phase) {
    return phase == 1 ? history.phase1 : phase == 2 ? history.phase2 : history.phase3;
}

}  // namespace

bool singlePhaseWiring(std::string_view modeLetter) {
    // Every letter but D and S counts as single phase, an empty one too.
    return modeLetter != "D" && modeLetter != "S";
}

// The last record decides, so the answer follows a change of wiring. Phase 1 and the sum are never
// absent, and neither is a phase without records.
bool phaseAbsent(const Phases& history, int phase) {
    if (phase < 2 || phase > 3) {
        return false;
    }
    const PhaseList& list = phaseList(history, phase);
    return !list.empty() && singlePhaseWiring(list.back().mode);
}

DataPhase updateDataPhase(const Phase& record, int phaseNumber) {
    if ((phaseNumber == 2 || phaseNumber == 3) && singlePhaseWiring(record.mode)) {
        return absentDataPhase();
    }
    DataPhase texts;
    texts.measureTexts = {withUnit(record.voltage, " V"), withUnit(record.current, " A"),
                          withUnit(record.angle, " \u00B0"), withUnit(record.deltaAngle, " \u00B0"),
                          withUnit(record.deltaVoltage, " V")};
    // In mode D, phase 2 keeps its measured values and shows dashes with units for power and
    // energy. The sum, number 4, still shows its figures.
    if (record.mode == "D" && phaseNumber == 2) {
        texts.instantTexts = {"Instantaneous", "- W", "- Var", "- W.h", "- Var.h"};
        texts.averageTexts = {"Average on - s", "- W", "- Var"};
        return texts;
    }
    texts.instantTexts = {"Instantaneous", withUnit(record.activePowerInst, " W"),
                          withUnit(record.reactivePowerInst, " Var"),
                          withUnit(record.activeEnergy, " W.h"),
                          withUnit(record.reactiveEnergy, " Var.h")};
    texts.averageTexts = {"Average on " + withUnit(record.timingSec, " s"),
                          withUnit(record.activePowerAv, " W"),
                          withUnit(record.reactivePowerAv, " Var")};
    return texts;
}

std::array<std::string, 5> changeLegendNames(std::string_view choice) {
    if (choice == "Phase 2") {
        return {"V", "I", "(I2,V2)", "(I2, U13)", "U13"};
    }
    if (choice == "Phase 3") {
        return {"V", "I", "(I3,V3)", "(I3, U32)", "U32"};
    }
    // Every other choice, "Sum Phases" included, gets the names of phase 1.
    return {"V", "I", "(I1,V1)", "(I1, U12)", "U12"};
}

DataPhase changeTabsValues(const Phases& history, std::string_view choice) {
    int number = 0;
    const PhaseList* list = listOf(history, choice, number);
    // The null test must come first; the empty test then keeps back() from being called on a list
    // without records.
    if (list == nullptr || list->empty()) {
        return DataPhase{};
    }
    return updateDataPhase(list->back(), number);
}

// Phase 1's list stands for the whole history: while it is empty no mode is named, whatever the
// letter.
std::string modeName(const Phases& history, std::string_view modeLetter) {
    if (history.phase1.empty()) {
        return "";
    }
    if (modeLetter == "D") {
        return "Delta";
    }
    return modeLetter == "S" ? "Star" : "Monophase";
}

}  // namespace kelvaro
