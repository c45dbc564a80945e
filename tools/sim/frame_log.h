// The record of what the simulated device sent, one JSON line a frame:
// {"frame": N, "faults": [...], "garbage": "...", "text": "..."}, bytes as the characters
// U+0000 to U+00FF, so that a test can compare it with what the tool decoded.
#pragma once

#include <fstream>
#include <string>

#include "faults.h"

namespace kelvaro::sim {

class FrameLog {
  public:
    // No path: nothing is recorded. Throws std::runtime_error when the file cannot be made.
    explicit FrameLog(const std::string& path);

    void record(std::int64_t frame, const std::vector<Fault>& faults, const std::string& garbage,
                const std::string& text);

  private:
    std::ofstream file_;
};

}  // namespace kelvaro::sim
