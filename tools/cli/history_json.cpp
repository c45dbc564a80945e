#include "history_json.h"

#include "text/iso_time.h"

namespace kelvaro::cli {

namespace {

// Each entry with the time of the frame it came from, when that is known (a recording).
nlohmann::ordered_json listJson(const PhaseList& list, const Phases& phases) {
    auto array = nlohmann::ordered_json::array();
    const bool timed = phases.times.size() == list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        nlohmann::ordered_json entry = list[i].toJson();
        if (timed && phases.times[i]) {
            entry["time"] = isoLocalTime(*phases.times[i]);
        }
        array.push_back(std::move(entry));
    }
    return array;
}

}  // namespace

nlohmann::ordered_json historyJson(const Phases& phases) {
    return {
        {"phase1", listJson(phases.phase1, phases)},
        {"phase2", listJson(phases.phase2, phases)},
        {"phase3", listJson(phases.phase3, phases)},
        {"sum", listJson(phases.sum, phases)},
        {"lastIndex", phases.lastIndex},
    };
}

}  // namespace kelvaro::cli
