// The lines of a text file that one record came from: a frame's four lines in a trace CSV, a
// reading's rows in a readings CSV.
#pragma once

#include <cstdint>

namespace kelvaro {

struct FileLines {
    std::uint64_t first = 0;  // 0 for the file's first line
    std::uint64_t count = 0;
    bool operator==(const FileLines&) const = default;
};

}  // namespace kelvaro
