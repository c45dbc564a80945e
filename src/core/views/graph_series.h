// What the Graphs screen plots: the chart records of one phase list, the value bounds of the
// four charts, and which positions the horizontal axis labels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/phases.h"
#include "text/local_time.h"

namespace kelvaro {

// One record of a phase list and its position in it ("0" for the oldest): "cpt".
struct ChartRecord {
    Phase phase;
    std::string cpt;
    // When it was read, when known.
    std::optional<LocalTime> readAt;
};

// A plotted value, as the tooltip writes it: a real with a digit after the point, an integer
// without.
struct ChartValue {
    double number;
    bool isReal;
};

// The value under one of the thirteen keys of a record ("voltage", "reactivePowerInst", ...);
// throws std::invalid_argument for any other key.
ChartValue valueAt(const ChartRecord& record, std::string_view key);

// The text of a value as the tooltip shows it: "231.4", "230.0", "12".
std::string chartValueText(const ChartValue& value);

// The tooltip of a selected record: when it was read (or its position, when that is not known),
// then the value with its unit ("14:05:30\n231.4 V", "reading 2\n231.4 V").
std::string chartTooltipText(const ChartRecord& record, std::string_view key);

std::vector<ChartRecord> saveDataIntoListOfMap(const PhaseList& phaseList);

// "Phase 1" gives phase1, "Phase 2" phase2, any other name phase3.
const PhaseList& phaseListNamed(const Phases& history, std::string_view phaseName);
std::vector<ChartRecord> changeDataToDisplay(const Phases& history, std::string_view phaseName);

// The four slots: voltage ("V": voltage, else deltaVoltage, rounded half away from zero),
// current (rounded), angle ("(I,V)": angle, else deltaAngle), power ("Actif":
// activePowerInst, else reactivePowerInst). The smallest minus 1, the largest plus 1. The list
// must hold records.
using GraphBounds = std::array<std::int64_t, 4>;
GraphBounds getMinForGraph(const Phases& history, std::string_view phaseName,
                           std::string_view voltageMode, std::string_view angleMode,
                           std::string_view powerMode);
GraphBounds getMaxForGraph(const Phases& history, std::string_view phaseName,
                           std::string_view voltageMode, std::string_view angleMode,
                           std::string_view powerMode);

// The positions whose "cpt" the horizontal axis shows: all of up to five; otherwise every d-th
// (d = count / 5 rounded up) from ((count - 1) mod d) / 2.
std::vector<std::size_t> labelledPositions(std::size_t count);

}  // namespace kelvaro
