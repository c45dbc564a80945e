// The part of a frame buffer that the trace and the parser read: its complete lines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace kelvaro {

// The bytes up to and including the last line feed; empty when there is none. What follows is
// the cut-off start of a next line: never traced, checked or stored with this buffer.
inline std::span<const std::uint8_t> completeLines(std::span<const std::uint8_t> bytes) {
    const auto lastLineFeed = std::find(bytes.rbegin(), bytes.rend(), '\n');
    return bytes.first(static_cast<std::size_t>(bytes.rend() - lastLineFeed));
}

}  // namespace kelvaro
