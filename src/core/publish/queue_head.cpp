/*
 * Writes and reads the one line that keeps a queue's head. queueHeadText ends it with a checksum
 * of the three numbers; readQueueHead loads the file and parseQueueHead sorts the text into
 * placed, sequenceOnly or damaged. Bad content is told by the kind returned, not by an exception.
 */
#include "publish/queue_head.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "files/crc32c.h"
#include "text/whole_number.h"

namespace kelvaro {

namespace {

std::string hexOf(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

std::uint32_t checksum(std::string_view text) {
    return crc32c({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Each single space separates, so a doubled or trailing space gives an empty word and changes the
// count parseQueueHead goes by.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= line.size();) {
        const std::size_t space = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    return words;
}

std::optional<std::uint64_t> numberOf(std::string_view word) {
    if (word.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    return parseWholeNumber<std::uint64_t>(word);
}

}  // namespace

std::string queueHeadText(std::uint64_t sequence, std::uint64_t segmentFirst,
                          std::uint64_t offset) {
    const std::string place = std::to_string(sequence) + " " + std::to_string(segmentFirst) + " " +
                              std::to_string(offset);
    return place + " " + hexOf(checksum(place)) + "\n";
}

QueueHead parseQueueHead(std::string_view text) {
    const QueueHead damaged{QueueHead::Kind::damaged};
    // The newline is written last, so a line cut short lacks it; otherwise a bare "1204" cut to
    // "12" would pass for a smaller sequence number.
    if (!text.ends_with('\n')) {
        return damaged;
    }
    const std::string_view line = text.substr(0, text.size() - 1);
    const auto words = wordsOf(line);
    if (words.size() == 1) {
        const auto sequence = numberOf(words[0]);
        return sequence ? QueueHead{QueueHead::Kind::sequenceOnly, *sequence} : damaged;
    }
    // The 9 bytes left out are the space and the 8 hex digits: of the 24 characters in "1204 1024
    // 38211 5b0e33c1" the first 15 are summed.
    if (words.size() != 4 || words[3].size() != 8 ||
        hexOf(checksum(line.substr(0, line.size() - 9))) != words[3]) {
        return damaged;
    }
    const auto sequence = numberOf(words[0]);
    const auto first = numberOf(words[1]);
    const auto offset = numberOf(words[2]);
    if (!sequence || !first || !offset) {
        return damaged;
    }
    return {QueueHead::Kind::placed, *sequence, *first, *offset};
}

QueueHead readQueueHead(const std::filesystem::path& file) {
    std::error_code error;
    // When the lookup itself fails the file is not called missing; opening it decides.
    if (!std::filesystem::exists(file, error) && !error) {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {QueueHead::Kind::damaged};
    }
    // A head is a line of a few numbers; more is no head.
    std::string text(128, '\0');
    // The longest placed head takes 72 bytes (three numbers of 20 digits, three spaces, 8 hex
    // digits, a newline), so a full buffer cannot be one.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() == 128) {
        return {QueueHead::Kind::damaged};
    }
    return parseQueueHead(text);
}

}  // namespace kelvaro
