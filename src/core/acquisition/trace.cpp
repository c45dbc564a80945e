/*
 * Turns the complete lines of a received frame into trace text, and passes those lines to a sink.
 * The text is built in one pass that copies everything between line letters unchanged and writes
 * the stamp before each letter; an empty stamp gives the plain text. Frames with a byte above 127
 * still reach the trace, in escaped form, while requireAscii refuses them with an error.
 */
#include "acquisition/trace.h"

#include <algorithm>
#include <array>
#include <string>

#include "acquisition/byte_words.h"
#include "acquisition/complete_lines.h"
#include "acquisition/trace_escapes.h"
#include "errors.h"
#include "text/timestamp.h"

namespace kelvaro {

namespace {

// findLineLetter tests the same four letters word by word; one added only here would be missed
// whenever its word holds none of the others.
constexpr std::array<bool, 256> lineLetters = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'A', 'B', 'C', 'T'}) {
        table[c] = true;
    }
    return table;
}();

bool isLineLetter(char c) {
    return lineLetters[static_cast<unsigned char>(c)];
}

// Lines are mostly digits and commas: skip eight bytes at a time up to the word with a letter.
const char* findLineLetter(const char* at, const char* end) {
    while (end - at >= 8) {
        const std::uint64_t word = wordAt(at);
        if (holds(word, 'A') || holds(word, 'B') || holds(word, 'C') || holds(word, 'T')) {
            break;
        }
        at += 8;
    }
    // Finds the exact letter within the word that stopped the loop, and also covers the last bytes
    // when fewer than eight remain.
    return std::find_if(at, end, isLineLetter);
}

FormatError notAscii(std::span<const std::uint8_t> bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto high =
        std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b > 127; });
    const auto line = std::count(bytes.begin(), high, '\n') + 1;
    return FormatError("line " + std::to_string(line) + " holds the byte 0x" + hex[*high >> 4] +
                       hex[*high & 0xF] + ", which is not ASCII");
}

// The line letters of a frame's ASCII lines, or of the escaped text of its lines, which holds
// no letter more.
void appendStampedLines(std::string& text, std::span<const std::uint8_t> lines,
                        std::string_view stamp) {
    const char* next = reinterpret_cast<const char*>(lines.data());
    const char* const end = next + lines.size();
    while (next != end) {
        const char* letter = findLineLetter(next, end);
        text.append(next, letter);
        if (letter == end) {
            break;
        }
        text += stamp;
        // One stamp covers all three letters: with the stamp "S, ", "T12" becomes "S, ABC12".
        if (*letter == 'T') {
            text += "ABC";
        } else {
            text += *letter;
        }
        next = letter + 1;
    }
}

}  // namespace

std::span<const std::uint8_t> tracedLines(std::span<const std::uint8_t> trameBuffer) {
    return completeLines(trameBuffer);
}

void requireAscii(std::span<const std::uint8_t> lines) {
    if (holdsHighByte(lines)) {
        throw notAscii(lines);
    }
}

void appendTraceLines(std::string& text, std::span<const std::uint8_t> lines,
                      std::string_view stamp) {
    if (!holdsHighByte(lines)) [[likely]] {
        appendStampedLines(text, lines, stamp);
        return;
    }
    const std::string escaped = notStoredLines(lines);
    appendStampedLines(
        text, {reinterpret_cast<const std::uint8_t*>(escaped.data()), escaped.size()}, stamp);
}

void saveDataIntoTempoClass(TraceSink& trace, std::span<const std::uint8_t> trameBuffer,
                            const LocalTime& pollTime) {
    trace.append(tracedLines(trameBuffer), pollTime);
}

std::string_view TraceStamp::at(const LocalTime& time) {
    // An empty time_ differs from any time, so the first call always builds the text. The view
    // returned points into text_ and holds only until a call with another time rewrites it.
    if (time_ != time) {
        text_ = traceTimestamp(time);
        text_ += ", ";
        time_ = time;
    }
    return text_;
}

}  // namespace kelvaro
