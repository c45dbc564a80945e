// The history as one JSON object: the four lists of key/value records and lastIndex; each
// record with the time of its frame where that is known (a recording read back).
#pragma once

#include <nlohmann/json.hpp>

#include "classes/phases.h"

namespace kelvaro::cli {

nlohmann::ordered_json historyJson(const Phases& phases);

}  // namespace kelvaro::cli
