// `kelvaro-cli record`: the acquisition loop without a window. Each poll's timestamped trace is
// appended to the CSV file and flushed, so that a killed recorder loses at most the poll under
// way; --jsonl prints each stored record as one JSON line.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

namespace kelvaro::cli {

// Runs until stop is set. Returns 0 after a clean stop, 2 with a message on err when the port
// cannot be opened or configured, or the CSV file cannot be written.
int runRecord(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::atomic<bool>& stop);

}  // namespace kelvaro::cli
