// The lines of a recording file as its readers take them: bounded, so that a file without line
// ends (a disk image, a binary) is never held in memory whole, numbered as the file's own, and
// counted where they cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

namespace kelvaro {

// A line of a frame or of a reading is under 1 KiB; one far beyond is none.
inline constexpr std::size_t longestRecordingLine = 4096;

// "line 1204"
std::string lineText(std::uint64_t line);

class FormatError;
// Why a frame whose lines begin at the file's line firstLine does not decode, naming the file's
// own line where the fault is in one: "line 120: the averaging window is empty".
std::string fileLineReason(const FormatError& error, std::uint64_t firstLine);

// A file's lines one after the other, from its first.
class RecordingLines {
  public:
    explicit RecordingLines(std::streambuf& in) : in_(in) {}

    // The next line, without its line feed; false at the end of the file. A line beyond
    // longestRecordingLine is kept cut there and the rest passed over.
    bool next();
    const std::string& text() const { return text_; }
    // 1 for the file's first line.
    std::uint64_t number() const { return number_; }
    // Why the line is none to read ("line 9 is longer than a line of a frame can be", "line 9:
    // the last line is cut": the file ends inside it, a write that never ended), or nothing.
    std::optional<std::string> fault() const;

  private:
    // Whether bytes are left, reading more when the buffer is used up.
    bool fill();

    std::streambuf& in_;
    // Read a chunk at a time: the lines are found with memchr, not a call a byte.
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    std::string text_;
    std::uint64_t number_ = 0;
    bool tooLong_ = false;
    bool cut_ = false;
};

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
