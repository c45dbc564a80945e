#include "acquisition/frame_boundary.h"

#include <array>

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

}  // namespace

std::ptrdiff_t checkForLastTrameStart(std::span<const std::uint8_t> bytes) {
    int count = 0;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(bytes.size()) - 1; i >= 0; --i) {
        const std::uint8_t b = bytes[static_cast<std::size_t>(i)];
        if (b == 'A' && count == markersAfterFrameStart) {
            return i;
        }
        count += markers[b];
        // The count only grows: past seven no "A" can match any more.
        if (count > markersAfterFrameStart) {
            return -1;
        }
    }
    return -1;
}

}  // namespace kelvaro
