/*
 * Splits a stream buffer into lines of bounded length and keeps the tally of those that cannot be
 * read. The readers add to one UnreadableLines as they go, and summary turns it into a message at
 * the end.
 */
#include "recordings/recording_lines.h"

namespace kelvaro {

bool nextRecordingLine(std::streambuf& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    for (;;) {
        // Kept as int, so that a byte 0xFF is not taken for the end of the file.
        const int c = in.sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // A last line without a line feed still counts, while a file ending in one gives no
            // extra empty line.
            return !line.empty() || tooLong;
        }
        if (c == '\n') {
            return true;
        }
        if (line.size() < longestRecordingLine) {
            line.push_back(static_cast<char>(c));
        } else {
            // Set by the 4097th byte; reading goes on to the line feed, so the next call starts at
            // a real line start.
            tooLong = true;
        }
    }
}

std::string lineText(std::uint64_t line) {
    std::string text = "line ";
    text += std::to_string(line);
    return text;
}

void UnreadableLines::add(std::uint64_t line, std::uint64_t lines, const std::string& reason) {
    // First means first added, so callers have to report in file order.
    if (count == 0) {
        firstLine = line;
        firstReason = reason;
    }
    count += lines;
}

std::string UnreadableLines::summary() const {
    if (count == 0) {
        return {};
    }
    std::string text = std::to_string(count);
    text += count == 1 ? " line" : " lines";
    text += " could not be read (the first: ";
    text += firstReason;
    text += ")";
    return text;
}

}  // namespace kelvaro
