// Whole numbers as the readings store writes them: seven bits a byte, small magnitudes first
// (zigzag), so that the slow changes of a measured value take a byte or two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvaro::varint {

inline void putUnsigned(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

inline void putSigned(std::string& out, std::int64_t value) {
    putUnsigned(out,
                (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

// Reads from bytes at position, moving it on; false when the bytes end first or the number
// does not fit 64 bits.
inline bool getUnsigned(std::string_view bytes, std::size_t& position, std::uint64_t& value) {
    // Most changes of a measured value take one byte.
    if (position < bytes.size() && static_cast<std::uint8_t>(bytes[position]) < 0x80) {
        value = static_cast<std::uint8_t>(bytes[position++]);
        return true;
    }
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (position >= bytes.size()) {
            return false;
        }
        const auto byte = static_cast<std::uint8_t>(bytes[position++]);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return shift < 63 || byte <= 1;
        }
    }
    return false;
}

inline bool getSigned(std::string_view bytes, std::size_t& position, std::int64_t& value) {
    std::uint64_t raw = 0;
    if (!getUnsigned(bytes, position, raw)) {
        return false;
    }
    value = static_cast<std::int64_t>((raw >> 1) ^ (~(raw & 1) + 1));
    return true;
}

}  // namespace kelvaro::varint
