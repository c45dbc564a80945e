/*
 * Keeps a sliding window of the newest rejected bytes beside a running total of all of them, and
 * words both for display.
 */
#include "acquisition/rejected_bytes.h"

#include "text/escaped_bytes.h"
#include "text/grouped_count.h"
#include "text/timestamp.h"

namespace kelvaro {

void RejectedBytes::add(std::span<const std::uint8_t> bytes, const LocalTime& at) {
    if (bytes.empty()) {
        return;
    }
    total_ += bytes.size();
    lastAt_ = at;
    if (bytes.size() >= kept) {
        newest_.assign(bytes.end() - kept, bytes.end());
        return;
    }
    const std::size_t size = newest_.size() + bytes.size();
    // With 200 bytes kept and 100 arriving, size is 300, so the 44 oldest go and 256 remain. The
    // return above keeps size - kept below newest_.size(), so the erase stays in range.
    if (size > kept) {
        newest_.erase(newest_.begin(), newest_.begin() + static_cast<std::ptrdiff_t>(size - kept));
    }
    newest_.insert(newest_.end(), bytes.begin(), bytes.end());
}

std::string rejectedBytesText(const RejectedBytes& rejected) {
    if (!rejected.lastAt()) {
        return "";
    }
    return "Bytes that made no frame (" + groupedCount(rejected.total()) +
           " in all, the newest at " + traceTimestamp(*rejected.lastAt()) +
           "): " + escapedBytes(rejected.newest());
}

}  // namespace kelvaro
