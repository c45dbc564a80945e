#include "acquisition/frame_boundary.h"

#include <array>

#include "acquisition/byte_words.h"

namespace kelvaro {

namespace {

constexpr std::array<std::uint8_t, 256> markers = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned char c : {'\n', 'B', 'C', 'T'}) {
        table[c] = 1;
    }
    return table;
}();

// Whether eight bytes hold nothing that the scan must look at: no "A" and no marker.
bool plainDigitsAndCommas(const std::uint8_t* at) {
    const std::uint64_t word = wordAt(at);
    return !holds(word, 'A') && !holds(word, '\n') && !holds(word, 'B') && !holds(word, 'C') &&
           !holds(word, 'T');
}

}  // namespace

// A backward scan that counts the markers; the count only grows, so past seven no "A" can
// begin the last frame any more.
FrameStarts findFrameStarts(std::span<const std::uint8_t> bytes) {
    FrameStarts starts;
    bool metAnA = false;
    int count = 0;
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(bytes.size()) - 1;
    while (i >= 0) {
        // Most of a frame is digits and commas: skip them eight at a time.
        if (i >= 7 && plainDigitsAndCommas(bytes.data() + i - 7)) {
            i -= 8;
            continue;
        }
        const std::uint8_t b = bytes[static_cast<std::size_t>(i)];
        if (b == 'A') {
            if (!metAnA && count < markersAfterFrameStart) {
                starts.cutOff = i;
            }
            metAnA = true;
            if (count == markersAfterFrameStart) {
                starts.complete = i;
                return starts;
            }
        }
        count += markers[b];
        if (count > markersAfterFrameStart) {
            return starts;
        }
        --i;
    }
    return starts;
}

}  // namespace kelvaro
