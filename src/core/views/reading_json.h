// A reading as one JSON document, the values named and written as the readings CSV writes them:
// {"time", "wiring", "phase1": {"voltage_V": 230.8, ...}, "phase2", "phase3", "sum"}, with null
// for what the device does not measure. `show data` prints it; the MQTT sink publishes its parts.
#pragma once

#include <nlohmann/json.hpp>

#include "store/reading.h"

namespace kelvaro {

nlohmann::ordered_json readingJson(const StoredReading& reading);

}  // namespace kelvaro
