/*
 * Turns a stored reading into compact bytes for the queue and back. Both functions must go through
 * the fields in the same order, as nothing in the bytes names them; a change to one needs the same
 * change in the other, and entries already on disk keep the old order.
 */
#include "publish/queued_reading.h"

#include <cstdint>

#include "store/varint.h"

namespace kelvaro {

// The time, the offset and the wiring, then a presence bit a value, then the values present.
std::string encodeQueuedReading(const StoredReading& reading) {
    std::string bytes;
    varint::putSigned(bytes, reading.time);
    varint::putSigned(bytes, reading.utcOffsetMinutes);
    bytes.push_back(reading.wiring);
    std::uint64_t present = 0;
    for (std::size_t i = 0; i < seriesCount; ++i) {
        if (reading.values[i]) {
            // With only values 0 and 2 present the bits make 5, and two values follow.
            present |= std::uint64_t{1} << i;
        }
    }
    varint::putUnsigned(bytes, present);
    for (const auto& value : reading.values) {
        if (value) {
            varint::putSigned(bytes, *value);
        }
    }
    return bytes;
}

std::optional<StoredReading> decodeQueuedReading(std::string_view bytes) {
    static_assert(seriesCount <= 64);
    StoredReading reading;
    std::size_t at = 0;
    std::int64_t offset = 0;
    std::uint64_t present = 0;
    // The size check comes before the wiring byte is taken, which is read without a check of its
    // own.
    if (!varint::getSigned(bytes, at, reading.time) || !varint::getSigned(bytes, at, offset) ||
        at >= bytes.size()) {
        return std::nullopt;
    }
    reading.utcOffsetMinutes = static_cast<int>(offset);
    reading.wiring = bytes[at++];
    if (!varint::getUnsigned(bytes, at, present) || (present >> seriesCount) != 0) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < seriesCount; ++i) {
        if (present & (std::uint64_t{1} << i)) {
            std::int64_t value = 0;
            if (!varint::getSigned(bytes, at, value)) {
                return std::nullopt;
            }
            reading.values[i] = value;
        }
    }
    // Bytes left over mean the entry was not written in this layout, so it is refused whole.
    if (at != bytes.size()) {
        return std::nullopt;
    }
    return reading;
}

}  // namespace kelvaro
