// The texts of one table block of the Data screen, made from one record.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "classes/phase.h"
#include "classes/phases.h"

namespace kelvaro {

struct DataPhase {
    // voltage, current, angle, delta angle, delta voltage
    std::array<std::string, 5> measureTexts{"0V", "0A", "0\u00B0", "0\u00B0", "0V"};
    // column heading, active power, reactive power, active energy, reactive energy
    std::array<std::string, 5> instantTexts{"Instantaneous", "0", "0", "0", "0"};
    // column heading, average active power, average reactive power
    std::array<std::string, 3> averageTexts{"Average on Xs", "0", "0"};
    // The wiring has no such phase: the texts are dashes, never numbers, and are shown greyed.
    bool absent = false;

    bool operator==(const DataPhase&) const = default;
};

// What is shown in place of a value the wiring does not have.
inline constexpr std::string_view absentText = "\u2014";

// Single-phase wiring is any letter other than delta's and star's, as the mode name says.
bool singlePhaseWiring(std::string_view modeLetter);

// Whether the newest record of a phase (1, 2 or 3) says its wiring lacks that phase: phases 2
// and 3 in single-phase wiring, whose lines the meter still sends, filled with zeros.
bool phaseAbsent(const Phases& history, int phase);

// phaseNumber: 1, 2 or 3 for the phases, 4 for the sum line. The device sends no powers on the
// second line in delta wiring: that block shows dashes in its power part. Phases 2 and 3 of a
// single-phase record are absent: dashes everywhere.
DataPhase updateDataPhase(const Phase& record, int phaseNumber);

// The choices of the Data screen's drop-down, in order.
inline constexpr std::array<std::string_view, 5> phaseChoices = {"All Phases", "Phase 1", "Phase 2",
                                                                 "Phase 3", "Sum Phases"};

// The legends of the measure part for a choice; those of phase 1 for any other choice.
std::array<std::string, 5> changeLegendNames(std::string_view choice);

// The texts of the newest record of the chosen line; the start texts for any other choice, and
// for a line whose list is still empty.
DataPhase changeTabsValues(const Phases& history, std::string_view choice);

// The name shown after "Mode : ": empty while the history is empty, then "Delta" for "D",
// "Star" for "S" and "Monophase" for any other letter.
std::string modeName(const Phases& history, std::string_view modeLetter);

}  // namespace kelvaro
