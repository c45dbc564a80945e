// The state of the Graphs screen: the phase and the three choices, the titles, the records all
// four charts show and their bounds, and how each tick and user action changes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classes/phases.h"
#include "views/graph_series.h"

namespace kelvaro {

// "V" → "voltage", else "deltaVoltage"; "(I,V)" → "angle", else "deltaAngle"; "Actif" →
// "activePowerInst", else "reactivePowerInst".
std::string changeVoltageMode(std::string_view choice);
std::string changeAngleMode(std::string_view choice);
std::string changePowerMode(std::string_view choice);

// "Voltage V2", "Voltage U32", "Angle (I1,V1)", "Angle (I2,U13)": a phase other than the three
// reads as "Phase 1", a choice other than "V", "(I,V)" and "(I,U)" as "U".
std::string changeGraphTitle(std::string_view phaseName, std::string_view choice);

struct GraphScreenState {
    int dataInitialised = 0;
    std::string modeLetter = "S";
    std::string selectedPhase = "Phase 1";
    std::vector<ChartRecord> dataToDisplay;
    std::string voltageKey = "voltage";
    std::string angleKey = "angle";
    std::string powerKey = "activePowerInst";
    std::string voltageMode = "V";
    std::string angleMode = "(I,V)";
    std::string powerMode = "Actif";
    std::string angleGraphTitle;
    std::string voltageGraphTitle;
    GraphBounds minForGraph = {0, 0, 0, 0};
    GraphBounds maxForGraph = {10, 10, 10, 10};
    bool disposed = false;

    // Each build: the first data once the history holds some, then the wiring reset (not delta:
    // back to "V" and "(I,V)", with their keys, titles and bounds).
    void build(const Phases& history);

    // The refresh tick: the records, bounds and wiring letter from the history (titles stay).
    void refresh(const Phases& history);

    // The user's actions: each shows the whole history the new way at once, with its bounds.
    void choosePhase(const Phases& history, const std::string& phase);
    void chooseVoltage(const Phases& history, const std::string& choice);
    void chooseAngle(const Phases& history, const std::string& choice);
    void choosePower(const Phases& history, const std::string& choice);

    // What the screen shows: the charts only once phase1 holds records; the voltage and angle
    // radios in delta wiring; the power chart unless delta wiring shows "Phase 2".
    static bool chartsShown(const Phases& history) { return !history.phase1.empty(); }
    bool deltaChoicesShown() const { return modeLetter == "D"; }
    bool powerChartShown() const { return !(modeLetter == "D" && selectedPhase == "Phase 2"); }

  private:
    void recomputeBounds(const Phases& history);
    void recomputeTitles();
    void resetWiringChoices(const Phases& history);
};

}  // namespace kelvaro
