/*
 * Finds bytes above 127 and turns device bytes into printable text. Both text builders pass bytes
 * through the same escape; only the line builder treats a line feed as a line end.
 */
#include "acquisition/trace_escapes.h"

#include <algorithm>

#include "acquisition/byte_words.h"

namespace kelvaro {

bool holdsHighByte(std::span<const std::uint8_t> bytes) {
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        // The mask tests the top bit of eight bytes at once, so their order in the word does not
        // matter.
        if ((wordAt(bytes.data() + i) & highs) != 0) {
            return true;
        }
    }
    return std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(),
                       [](std::uint8_t b) { return b > 127; });
}

void appendEscapedByte(std::string& text, std::uint8_t byte) {
    static constexpr char hex[] = "0123456789abcdef";
    if (byte >= 0x20 && byte < 0x7F && byte != '<') {
        text += static_cast<char>(byte);
        return;
    }
    text += '<';
    // The high digit comes first: 0xE6 gives 14 and 6, so "e6".
    text += hex[byte >> 4];
    text += hex[byte & 0xF];
    text += '>';
}

std::string escapedDeviceBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        appendEscapedByte(text, b);
    }
    return text;
}

std::string notStoredLines(std::span<const std::uint8_t> lines) {
    std::string text;
    text.reserve(lines.size() + 64);
    bool inLine = false;
    for (const std::uint8_t b : lines) {
        if (b == '\n') {
            text += notStoredMark;
            text += '\n';
            inLine = false;
        } else {
            appendEscapedByte(text, b);
            inLine = true;
        }
    }
    // A last line cut off before its line feed is marked too, and no line feed is added.
    if (inLine) {
        text += notStoredMark;
    }
    return text;
}

}  // namespace kelvaro
