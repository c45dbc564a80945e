// How the trace and the Debug screen write bytes that are no printable ASCII: a frame that holds
// a byte above 127 is traced all the same, so that a user sees what came, but its bytes are
// escaped and its lines say that it was not stored.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelvaro {

// Ends every line of a frame that could not be stored, after the device's fields: one field
// more than a frame line has, so that no reader of a trace takes the line for a reading.
inline constexpr std::string_view notStoredMark = ",not stored";

// Whether any byte is above 127.
bool holdsHighByte(std::span<const std::uint8_t> bytes);

// One escape a byte, "<e6>": fenced on both sides, so that it never runs into the character
// after it, and in lower case, so that it holds none of the line letters A, B, C and T that
// the trace stamps. A "<" of the bytes is escaped too ("<3c>"), so that every "<" begins one.
void appendEscapedByte(std::string& text, std::uint8_t byte);
// Printable ASCII as it is but "<", every other byte escaped.
std::string escapedDeviceBytes(std::span<const std::uint8_t> bytes);

// The lines of a frame that holds a byte above 127, as the trace shows them: escaped, line
// feeds kept, each line ended with notStoredMark.
std::string notStoredLines(std::span<const std::uint8_t> lines);

// Whether a line of the trace is one of such a frame.
inline bool isNotStoredLine(std::string_view line) {
    return line.ends_with(notStoredMark);
}

}  // namespace kelvaro
