// Eight bytes at a time: the scans of a read skip runs of digits and commas this way.
#pragma once

#include <cstdint>
#include <cstring>

namespace kelvaro {

// Whether any of the eight bytes of word is c (the classic test for a zero byte).
constexpr bool holds(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t x = word ^ (ones * c);
    return ((x - ones) & ~x & highs) != 0;
}

inline std::uint64_t wordAt(const void* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

}  // namespace kelvaro
