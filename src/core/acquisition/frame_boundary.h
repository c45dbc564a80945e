// Finds where the last complete device frame of a read begins, and where a frame that the read
// cuts off begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvaro {

// A frame is four lines: after its "A" come exactly seven bytes of {line feed, "B", "C", "T"}.
constexpr int markersAfterFrameStart = 7;

struct FrameStarts {
    // The "A" followed by exactly seven markers, or -1: the last complete frame whenever the
    // read ends at the end of a frame or inside the first line of the next one.
    std::ptrdiff_t complete = -1;
    // The last "A" of the read when fewer than seven markers follow it, or -1: the start of a
    // frame that a later read may complete.
    std::ptrdiff_t cutOff = -1;
};

FrameStarts findFrameStarts(std::span<const std::uint8_t> bytes);

// The index of the last complete frame's "A", or -1.
inline std::ptrdiff_t checkForLastTrameStart(std::span<const std::uint8_t> bytes) {
    return findFrameStarts(bytes).complete;
}

}  // namespace kelvaro
