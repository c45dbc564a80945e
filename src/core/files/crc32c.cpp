/*
 * Computes the checksum eight bytes at a time with the SSE4.2 instruction, or byte by byte from a
 * table built at compile time. Both helpers work on the inverted checksum; crc32c inverts on the
 * way in and out, so a result can be passed back to continue with the next bytes.
 */
#include "files/crc32c.h"

#include <array>
#include <cstring>

namespace kelvaro {

namespace {

constexpr std::uint32_t polynomial = 0x82F63B78;  // reflected

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            // One step per bit, lowest first. For i = 128, seven shifts leave 1 and the eighth
            // step leaves the polynomial, so table[128] is 0x82F63B78.
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? polynomial : 0);
        }
        table[i] = crc;
    }
    return table;
}

constexpr auto table = makeTable();

std::uint32_t byTable(std::uint32_t crc, const std::uint8_t* at, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        crc = table[(crc ^ at[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Only this function is compiled for SSE4.2, so it may run only after hasInstruction has said yes.
__attribute__((target("sse4.2"))) std::uint32_t byInstruction(std::uint32_t crc,
                                                              const std::uint8_t* at,
                                                              std::size_t count) {
    std::uint64_t wide = crc;
    for (; count >= 8; count -= 8, at += 8) {
        std::uint64_t word;
        // Copying avoids an unaligned read through a cast pointer. Of 20 bytes, two words go
        // through here and four bytes through the loop below.
        std::memcpy(&word, at, 8);
        wide = __builtin_ia32_crc32di(wide, word);
    }
    crc = static_cast<std::uint32_t>(wide);
    for (; count > 0; --count, ++at) {
        crc = __builtin_ia32_crc32qi(crc, *at);
    }
    return crc;
}

bool hasInstruction() {
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#else
std::uint32_t byInstruction(std::uint32_t crc, const std::uint8_t* at, std::size_t count) {
    return byTable(crc, at, count);
}
bool hasInstruction() {
    return false;
}
#endif

}  // namespace

std::uint32_t crc32c(std::span<const std::uint8_t> bytes, std::uint32_t before) {
    // Undoes the final inversion of the previous call; empty input therefore returns before
    // unchanged.
    const std::uint32_t crc = ~before;
    return ~(hasInstruction() ? byInstruction(crc, bytes.data(), bytes.size())
                              : byTable(crc, bytes.data(), bytes.size()));
}

}  // namespace kelvaro
