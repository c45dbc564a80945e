#include "acquisition/trace.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "errors.h"
#include "text/timestamp.h"

namespace kelvaro {

namespace {

std::span<const std::uint8_t> completeLines(std::span<const std::uint8_t> bytes) {
    const auto lastLineFeed = std::find(bytes.rbegin(), bytes.rend(), '\n');
    return bytes.first(static_cast<std::size_t>(bytes.rend() - lastLineFeed));
}

bool isLineLetter(char c) {
    return c == 'A' || c == 'B' || c == 'C' || c == 'T';
}

}  // namespace

void saveDataIntoTempoClass(TempoData& trace, std::span<const std::uint8_t> trameBuffer,
                            const LocalTime& pollTime) {
    if (std::any_of(trameBuffer.begin(), trameBuffer.end(), [](auto b) { return b > 127; })) {
        throw FormatError("The frame holds a byte that is not ASCII");
    }
    const std::string stamp = traceTimestamp(pollTime) + ", ";
    const auto lines = completeLines(trameBuffer);
    std::string& raw = trace.rawText;
    std::string& stamped = trace.timestampedText;
    const char* next = reinterpret_cast<const char*>(lines.data());
    const char* const end = next + lines.size();
    while (next != end) {
        const char* letter = std::find_if(next, end, [](char c) { return isLineLetter(c); });
        raw.append(next, letter);
        stamped.append(next, letter);
        if (letter == end) {
            break;
        }
        const std::string_view text = *letter == 'T' ? "ABC" : std::string_view(letter, 1);
        raw += text;
        stamped += stamp;
        stamped += text;
        next = letter + 1;
    }
}

}  // namespace kelvaro
