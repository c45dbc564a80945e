// The state of the Data screen: the choice in the drop-down and the texts of every block, redone
// from the newest records at each refresh tick.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "views/data_phase.h"

namespace kelvaro {

struct DataScreenState {
    std::string modeLetter = "S";
    std::string selectedPhase = "All Phases";
    std::array<std::string, 5> selectedLegends = changeLegendNames("Phase 1");
    std::array<std::string, 5> phase1Legends = changeLegendNames("Phase 1");
    std::array<std::string, 5> phase2Legends = changeLegendNames("Phase 2");
    std::array<std::string, 5> phase3Legends = changeLegendNames("Phase 3");
    std::array<std::string, 5> powerRowNames = {"", "Active Power", "ReActive Power",
                                                "Active Energy", "ReActive Energy"};
    DataPhase selectedValues;
    DataPhase phase1Values;
    DataPhase phase2Values;
    DataPhase phase3Values;
    DataPhase sumValues;
    bool disposed = false;

    // A refresh: nothing once disposed, while the history is empty, or when the newest records
    // are those of the last refresh; otherwise every block from the newest records. Answers
    // whether anything was recomputed.
    bool refresh(const Phases& history);

    // A choice in the drop-down: the single block follows at once; the mode and the four-block
    // view wait for the next tick.
    void choose(const Phases& history, const std::string& choice);

  private:
    // The newest record of each list at the last refresh: the texts follow from them alone, so
    // a refresh that finds the same ones has nothing to redo.
    std::array<std::optional<Phase>, 4> refreshedFrom_;
};

// The rows a column of a block shows, and how.
struct ColumnCell {
    std::string text;
    bool bold;
    bool underline;
};

enum class ColumnKind { measure = 1, power = 2 };

// A measure column shows all five rows in delta wiring and the first three otherwise; a power
// column shows all its rows, its heading underlined unless the whole column is a title column.
std::vector<ColumnCell> columnCells(std::span<const std::string> cellTexts, bool boldAll,
                                    bool isDelta, ColumnKind kind);

}  // namespace kelvaro
