/*
 * Keeps the Data screen's texts in step with the phase history and cuts them into rows. A refresh
 * copies the newest record of every list, compares the copies with those of the last one and
 * rebuilds all blocks only on a difference, while a choice rebuilds just the selected block.
 */
#include "views/data_screen_state.h"

namespace kelvaro {

namespace {

// An empty list leaves its slot without a value, so the arrival of its first record also counts as
// a change.
std::array<std::optional<Phase>, 4> newestRecords(const Phases& history) {
    std::array<std::optional<Phase>, 4> newest;
    const PhaseList* lists[] = {&history.phase1, &history.phase2, &history.phase3, &history.sum};
    for (std::size_t i = 0; i < newest.size(); ++i) {
        if (!lists[i]->empty()) {
            newest[i] = lists[i]->back();
        }
    }
    return newest;
}

}  // namespace

bool DataScreenState::refresh(const Phases& history) {
    if (disposed || history.phase1.empty()) {
        return false;
    }
    auto newest = newestRecords(history);
    if (newest == refreshedFrom_) {
        return false;
    }
    refreshedFrom_ = std::move(newest);
    selectedValues = changeTabsValues(history, selectedPhase);
    selectedLegends = changeLegendNames(selectedPhase);
    modeLetter = history.phase1.at(static_cast<std::size_t>(history.lastIndex)).mode;
    phase1Values = changeTabsValues(history, "Phase 1");
    phase2Values = changeTabsValues(history, "Phase 2");
    phase3Values = changeTabsValues(history, "Phase 3");
    sumValues = changeTabsValues(history, "Sum Phases");
    return true;
}

void DataScreenState::choose(const Phases& history, const std::string& choice) {
    // Stored even while the history is empty, so that the first refresh with records builds the
    // chosen block.
    selectedPhase = choice;
    if (!history.phase1.empty()) {
        selectedValues = changeTabsValues(history, choice);
        selectedLegends = changeLegendNames(choice);
    }
}

std::vector<ColumnCell> columnCells(std::span<const std::string> cellTexts, bool boldAll,
                                    bool isDelta, ColumnKind kind) {
    std::vector<ColumnCell> cells;
    if (kind == ColumnKind::measure) {
        // Outside delta five texts give three rows. The size test keeps the unsigned subtraction
        // from wrapping round: one text would otherwise give 1 - 2, a huge count.
        const std::size_t shown =
            isDelta || cellTexts.size() < 2 ? cellTexts.size() : cellTexts.size() - 2;
        for (std::size_t i = 0; i < shown; ++i) {
            cells.push_back({cellTexts[i], boldAll, false});
        }
    } else if (kind == ColumnKind::power) {
        for (std::size_t i = 0; i < cellTexts.size(); ++i) {
            cells.push_back({cellTexts[i], boldAll, !boldAll && i == 0});
        }
    }
    return cells;
}

}  // namespace kelvaro
