// Turns the bytes of one device frame into Phase records stored in the history.
//
// A frame is four lines (phase 1, phase 2, phase 3, their sum), each of twelve comma-separated
// fields and a line feed. A frame is stored whole, with exactly the values the device sent, or
// not at all: all four lines are checked and read before any of them is stored.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "classes/phase.h"
#include "classes/phases.h"

namespace kelvaro {

// The four records of a frame, in the order of its lines.
using FrameRecords = std::array<Phase, 4>;

// A frame's wiring is one ASCII letter, the same on its four lines.
constexpr bool isWiringLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads the complete lines of the buffer (what follows its last line feed is the start of a
// next frame and is never read). Throws FormatError, saying in a user's words what is wrong,
// unless they are exactly four lines A, B, C, T of twelve fields each, with one wiring letter
// on all four and numbers where numbers belong.
// The records are written into `records`, whose strings keep their room from one frame to the
// next; on a throw they hold part of the frame and are not to be stored.
void decodeFrame(std::span<const std::uint8_t> trameBuffer, FrameRecords& records);

// Decodes the buffer and stores its four records. Does nothing when the buffer is empty or does
// not begin with "A". Throws FormatError as decodeFrame, having stored nothing.
void saveThreePhasesData(Phases& phases, std::span<const std::uint8_t> trameBuffer);

// Stores the four records of a decoded frame.
void saveFrame(Phases& phases, const FrameRecords& records,
               const std::optional<LocalTime>& readAt = std::nullopt);

// Stores a copy of the record as the line lineNumber (1 for the first line of a frame) and
// keeps each list at most 21 entries long.
void saveDataIntoClass(Phases& phases, const Phase& record, std::int64_t lineNumber);

}  // namespace kelvaro
