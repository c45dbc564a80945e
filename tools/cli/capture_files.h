// Captured reads of a port, one file a poll ("-" for standard input), as decode and show take
// them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acquisition/acquisition_loop.h"

namespace kelvaro::cli {

// Throws std::runtime_error naming a file that cannot be read, and std::length_error for one of
// more than 64 MiB.
std::vector<std::uint8_t> readCapture(const std::string& name, std::istream& in);

// What the polls of captured reads made: the history, the trace, the last frame buffer and the
// malformed frames met, as [{"poll": 1, "message": "..."}]. Of a recording: the history at its
// last reading, and what of it could not be read.
struct CapturedPolls {
    Phases phases;
    TraceText trace;
    std::vector<std::uint8_t> trameBuffer;
    nlohmann::ordered_json errors;
    std::string unreadable;  // "57 lines could not be read (...)"; empty when all were
};

// Reads every file and runs one poll a read, in order, on a port connected from the first;
// the trace is stamped with `time` when given, else with the clock. A recording of this tool
// (a trace CSV, a readings CSV, JSON lines, a journal) is read alone, by its readings: the
// history is the one its last reading made. Throws as readCapture, and std::runtime_error for a
// recording that holds no reading, or one given with other files or on standard input.
CapturedPolls pollCaptureFiles(const std::vector<std::string>& names, std::istream& in,
                               const std::optional<LocalTime>& time, const Clock& clock);

}  // namespace kelvaro::cli
