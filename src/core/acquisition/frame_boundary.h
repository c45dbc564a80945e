// Finds the newest whole device frame in the bytes a port delivered, and the start of a frame
// that they cut off.
//
// A frame is four lines, "A...\nB...\nC...\nT...\n": after its "A" come exactly seven bytes of
// {line feed, "B", "C", "T"} (the separators), in that order. No other byte of a frame is one
// of them, so the order of the separators after an "A" tells a frame from noise or from the
// start of the next frame, wherever a read ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvaro {

constexpr int markersAfterFrameStart = 7;

struct FrameStarts {
    // The last "A" whose next seven separators are the frame's, or -1.
    std::ptrdiff_t complete = -1;
    // One past that frame's last line feed; 0 when there is no frame.
    std::size_t completeEnd = 0;
    // In the bytes after that frame (all of them when there is none), the last "A" whose
    // separators, fewer than seven, begin the frame's sequence each in its place, or -1: the
    // start of a frame that later bytes may complete.
    std::ptrdiff_t cutOff = -1;

    bool found() const { return complete >= 0; }
};

FrameStarts findFrameStarts(std::span<const std::uint8_t> bytes);

// The index of the newest whole frame's "A", or -1.
inline std::ptrdiff_t checkForLastTrameStart(std::span<const std::uint8_t> bytes) {
    return findFrameStarts(bytes).complete;
}

}  // namespace kelvaro
