#include "acquisition/frame_boundary.h"

#include <array>
#include <cstring>

namespace kelvaro {

namespace {

// The bytes that the rest of a frame after its "A" holds exactly seven of.
constexpr std::array<std::uint8_t, 256> markers = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned char c : {'\n', 'B', 'C', 'T'}) {
        table[c] = 1;
    }
    return table;
}();

constexpr int markersAfterFrameStart = 7;

// Whether any of the eight bytes of word is c (the classic test for a zero byte).
constexpr bool holds(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t x = word ^ (ones * c);
    return ((x - ones) & ~x & highs) != 0;
}

// Whether eight bytes hold nothing that the scan must look at: no "A" and no marker.
bool plainDigitsAndCommas(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return !holds(word, 'A') && !holds(word, '\n') && !holds(word, 'B') && !holds(word, 'C') &&
           !holds(word, 'T');
}

}  // namespace

std::ptrdiff_t checkForLastTrameStart(std::span<const std::uint8_t> bytes) {
    int count = 0;
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(bytes.size()) - 1;
    while (i >= 0) {
        // Most of a frame is digits and commas: skip them eight at a time.
        if (i >= 7 && plainDigitsAndCommas(bytes.data() + i - 7)) {
            i -= 8;
            continue;
        }
        const std::uint8_t b = bytes[static_cast<std::size_t>(i)];
        if (b == 'A' && count == markersAfterFrameStart) {
            return i;
        }
        count += markers[b];
        // The count only grows: past seven no "A" can match any more.
        if (count > markersAfterFrameStart) {
            return -1;
        }
        --i;
    }
    return -1;
}

}  // namespace kelvaro
