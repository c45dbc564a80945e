#include "recordings/recording_lines.h"

#include "errors.h"

namespace kelvaro {

bool RecordingLines::next() {
    text_.clear();
    tooLong_ = false;
    cut_ = false;
    ++number_;
    for (;;) {
        const int c = in_.sbumpc();
        if (c == std::char_traits<char>::eof()) {
            cut_ = !text_.empty() || tooLong_;
            return cut_;
        }
        if (c == '\n') {
            return true;
        }
        if (text_.size() < longestRecordingLine) {
            text_.push_back(static_cast<char>(c));
        } else {
            tooLong_ = true;
        }
    }
}

std::optional<std::string> RecordingLines::fault() const {
    if (tooLong_) {
        return lineText(number_) + " is longer than a line of a frame can be";
    }
    if (cut_) {
        return lineText(number_) + ": the last line is cut";
    }
    return std::nullopt;
}

std::string lineText(std::uint64_t line) {
    std::string text = "line ";
    text += std::to_string(line);
    return text;
}

std::string fileLineReason(const FormatError& error, std::uint64_t firstLine) {
    if (error.frameLine() > 0) {
        return lineText(firstLine + static_cast<std::uint64_t>(error.frameLine()) - 1) +
               error.rest();
    }
    return lineText(firstLine) + ": " + error.what();
}

void UnreadableLines::add(std::uint64_t line, std::uint64_t lines, const std::string& reason) {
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
