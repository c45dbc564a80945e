/*
 * Builds the history's JSON from what each record gives for itself; ordered_json keeps the keys in
 * the order written here.
 */
#include "history_json.h"

namespace kelvaro::cli {

namespace {

nlohmann::ordered_json listJson(const PhaseList& list) {
    // Made an array from the start, so that an empty list prints as [] and not as null.
    auto array = nlohmann::ordered_json::array();
    for (const Phase& record : list) {
        array.push_back(record.toJson());
    }
    return array;
}

}  // namespace

nlohmann::ordered_json historyJson(const Phases& phases) {
    return {
        {"phase1", listJson(phases.phase1)}, {"phase2", listJson(phases.phase2)},
        {"phase3", listJson(phases.phase3)}, {"sum", listJson(phases.sum)},
        {"lastIndex", phases.lastIndex},
    };
}

}  // namespace kelvaro::cli
