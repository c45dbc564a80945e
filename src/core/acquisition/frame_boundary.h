// Finds where the last complete device frame of a read begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvaro {

// The index of the "A" that is followed by exactly seven bytes of {line feed, "B", "C", "T"}
// (the rest of one frame), or -1. That "A" begins the last complete frame whenever the read ends
// at the end of a frame or inside the first line of the next one.
std::ptrdiff_t checkForLastTrameStart(std::span<const std::uint8_t> bytes);

}  // namespace kelvaro
