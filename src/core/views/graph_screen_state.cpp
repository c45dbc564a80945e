#include "views/graph_screen_state.h"

namespace kelvaro {

namespace {

// The phase's digit in the titles, and its line voltage.
struct PhaseLabels {
    const char* digit;
    const char* lineVoltage;
};

PhaseLabels labelsOf(std::string_view phaseName) {
    if (phaseName == "Phase 2") {
        return {"2", "U13"};
    }
    if (phaseName == "Phase 3") {
        return {"3", "U32"};
    }
    return {"1", "U12"};
}

}  // namespace

std::string changeVoltageMode(std::string_view choice) {
    return choice == "V" ? "voltage" : "deltaVoltage";
}

std::string changeAngleMode(std::string_view choice) {
    return choice == "(I,V)" ? "angle" : "deltaAngle";
}

std::string changePowerMode(std::string_view choice) {
    return choice == "Actif" ? "activePowerInst" : "reactivePowerInst";
}

std::string changeGraphTitle(std::string_view phaseName, std::string_view choice) {
    const PhaseLabels labels = labelsOf(phaseName);
    const std::string digit = labels.digit;
    if (choice == "V") {
        return "Voltage V" + digit;
    }
    if (choice == "(I,V)") {
        return "Angle (I" + digit + ",V" + digit + ")";
    }
    if (choice == "(I,U)") {
        return "Angle (I" + digit + "," + labels.lineVoltage + ")";
    }
    return std::string("Voltage ") + labels.lineVoltage;
}

void GraphScreenState::build(const Phases& history) {
    if (dataInitialised == 0 && !history.phase1.empty()) {
        dataToDisplay = changeDataToDisplay(history, selectedPhase);
        recomputeTitles();
        recomputeBounds(history);
        dataInitialised = 1;
    }
    if (!history.phase1.empty() && modeLetter != "D") {
        resetWiringChoices(history);
    }
}

void GraphScreenState::refresh(const Phases& history) {
    if (disposed || history.phase1.empty()) {
        return;
    }
    dataToDisplay = changeDataToDisplay(history, selectedPhase);
    recomputeBounds(history);
    modeLetter = history.phase1.at(static_cast<std::size_t>(history.lastIndex)).mode;
}

void GraphScreenState::choosePhase(const Phases& history, const std::string& phase) {
    selectedPhase = phase;
    dataToDisplay = changeDataToDisplay(history, phase);
    recomputeBounds(history);
    if (modeLetter != "D") {
        resetWiringChoices(history);
    }
    recomputeTitles();
}

// A choice is the user asking to see the whole history another way: it is drawn at once, with
// the bounds of what it plots.
void GraphScreenState::chooseVoltage(const Phases& history, const std::string& choice) {
    voltageMode = choice;
    voltageKey = changeVoltageMode(choice);
    recomputeBounds(history);
    recomputeTitles();
    dataToDisplay = changeDataToDisplay(history, selectedPhase);
}

void GraphScreenState::chooseAngle(const Phases& history, const std::string& choice) {
    angleMode = choice;
    angleKey = changeAngleMode(choice);
    recomputeBounds(history);
    recomputeTitles();
}

void GraphScreenState::choosePower(const Phases& history, const std::string& choice) {
    powerMode = choice;
    powerKey = changePowerMode(choice);
    recomputeBounds(history);
}

// Bounds need records: with none in the chosen list the old ones stay.
void GraphScreenState::recomputeBounds(const Phases& history) {
    if (phaseListNamed(history, selectedPhase).empty()) {
        return;
    }
    minForGraph = getMinForGraph(history, selectedPhase, voltageMode, angleMode, powerMode);
    maxForGraph = getMaxForGraph(history, selectedPhase, voltageMode, angleMode, powerMode);
}

void GraphScreenState::recomputeTitles() {
    angleGraphTitle = changeGraphTitle(selectedPhase, angleMode);
    voltageGraphTitle = changeGraphTitle(selectedPhase, voltageMode);
}

// Outside delta wiring the line-voltage choices are not offered: a chart left on one would plot
// a key the device does not fill under the title of a line voltage. Back to the first choices,
// with their keys, titles and bounds.
void GraphScreenState::resetWiringChoices(const Phases& history) {
    if (voltageMode == "V" && angleMode == "(I,V)") {
        return;
    }
    angleMode = "(I,V)";
    voltageMode = 'V';
    angleKey = changeAngleMode(angleMode);
    voltageKey = changeVoltageMode(voltageMode);
    recomputeBounds(history);
    recomputeTitles();
}

}  // namespace kelvaro
