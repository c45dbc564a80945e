/*
 * Cuts a stream into numbered lines of bounded length and words what is wrong with those that
 * cannot be used. fault() speaks of the line that next() read last, since each call of next()
 * clears both marks. A separate counter gathers the faults, keeping the total and the first
 * reason.
 */
#include "recordings/recording_lines.h"

#include <algorithm>
#include <cstring>

#include "errors.h"

namespace kelvaro {

bool RecordingLines::fill() {
    if (at_ < end_) {
        return true;
    }
    const std::streamsize got =
        in_.sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    at_ = 0;
    end_ = static_cast<std::size_t>(std::max<std::streamsize>(got, 0));
    return end_ > 0;
}

bool RecordingLines::next() {
    text_.clear();
    tooLong_ = false;
    cut_ = false;
    ++number_;
    while (fill()) {
        const char* const from = buffer_.data() + at_;
        const auto* feed = static_cast<const char*>(std::memchr(from, '\n', end_ - at_));
        const std::size_t length =
            feed != nullptr ? static_cast<std::size_t>(feed - from) : end_ - at_;
        // With 4000 bytes held and 200 more before the feed, room is 96: those are kept, the line
        // is marked too long, and at_ still moves on by all 200.
        const std::size_t room = longestRecordingLine - text_.size();
        tooLong_ |= length > room;
        text_.append(from, std::min(length, room));
        at_ += length;
        if (feed != nullptr) {
            ++at_;
            return true;
        }
    }
    // The bytes ended without a feed: text held is a cut last line, none means the end came after
    // a whole line or in an empty file.
    cut_ = !text_.empty() || tooLong_;
    return cut_;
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
