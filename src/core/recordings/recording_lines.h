// The lines of a recording file as its readers take them: bounded, so that a file without line
// ends (a disk image, a binary) is never held in memory whole, and counted where they cannot be
// read.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

namespace kelvaro {

// A line of a frame or of a reading is under 1 KiB; one far beyond is none.
inline constexpr std::size_t longestRecordingLine = 4096;

// The next line without its line feed; false at the end of the file. A line beyond
// longestRecordingLine is cut there, the rest passed over, and tooLong set.
bool nextRecordingLine(std::streambuf& in, std::string& line, bool& tooLong);

// "line 1204"
std::string lineText(std::uint64_t line);

// The lines of a file that could not be read: how many, and the first of them with why.
struct UnreadableLines {
    std::uint64_t count = 0;
    std::uint64_t firstLine = 0;  // 1 for the first line of the file; 0 while none
    std::string firstReason;

    // Counts count lines from line, keeping the first line's reason.
    void add(std::uint64_t line, std::uint64_t count, const std::string& reason);
    // "57 lines could not be read (the first: line 1204: ...)"; empty when none.
    std::string summary() const;
};

}  // namespace kelvaro
