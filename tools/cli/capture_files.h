// Captured reads of a port, one file a poll ("-" for standard input), as decode and show take
// them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acquisition/acquisition_loop.h"

namespace kelvaro::cli {

// Throws std::runtime_error naming a file that cannot be read, and std::length_error for one of
// more than 64 MiB.
std::vector<std::uint8_t> readCapture(const std::string& name, std::istream& in);

// Runs one poll a read, in order; returns the malformed frames met, as
// [{"poll": 1, "message": "..."}].
nlohmann::ordered_json pollCaptures(std::vector<std::vector<std::uint8_t>> reads,
                                    AcquisitionLoop& loop);

}  // namespace kelvaro::cli
