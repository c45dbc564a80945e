// The trace of the text received from the device, plain and with the poll's timestamps.
// One instance for the whole process; both texts only grow.
#pragma once

#include <string>

namespace kelvaro {

struct TempoData {
    std::string rawText;
    std::string timestampedText;

    // The process-wide trace, created empty at the first call.
    static TempoData& instance();
};

}  // namespace kelvaro
