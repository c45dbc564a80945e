// CRC-32C (Castagnoli), the checksum of the journal's records: the processor's instruction where
// it has one, a table elsewhere, the same value either way.
#pragma once

#include <cstdint>
#include <span>

namespace kelvaro {

// The checksum of bytes, continuing from the checksum of the bytes before them (0 to start).
std::uint32_t crc32c(std::span<const std::uint8_t> bytes, std::uint32_t before = 0);

}  // namespace kelvaro
