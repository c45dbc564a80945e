/*
 * Makes one pass over the bytes and appends each as itself or as an escape. The text overload only
 * views its characters as unsigned bytes and passes them on.
 */
#include "text/escaped_bytes.h"

namespace kelvaro {

std::string escapedBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        // Must come before the printable range, which includes the backslash (0x5C) and would let
        // it through single.
        if (b == '\\') {
            text += "\\\\";
        } else if (b == '\n') {
            text += "\\n";
        } else if (b == '\r') {
            text += "\\r";
        } else if (b >= 0x20 && b < 0x7F) {
            text += static_cast<char>(b);
        } else {
            text += "\\x";
            // High half first: 0xB0 gives "B", then "0".
            text += hex[b >> 4];
            text += hex[b & 0xF];
        }
    }
    return text;
}

std::string escapedBytes(std::string_view bytes) {
    return escapedBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace kelvaro
