/*
 * Hands out the waiting bytes from the front, at most as many as the caller's buffer holds, and
 * keeps the rest for the next read.
 */
#include "capture_port.h"

#include <algorithm>

namespace kelvaro::cli {

std::size_t CapturePort::nonblockingRead(std::span<std::uint8_t> into) {
    const std::size_t count = std::min(into.size(), waiting_.size());
    std::copy_n(waiting_.begin(), count, into.begin());
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

}  // namespace kelvaro::cli
