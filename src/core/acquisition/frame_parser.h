// Turns the bytes of one device frame into Phase records stored in the history.
//
// A frame is four lines (phase 1, phase 2, phase 3, their sum), each of twelve comma-separated
// fields and a line feed. Lines go to the lists by their place in the buffer, never by their
// letter; lines after the fourth also go to the sum.
#pragma once

#include <cstdint>
#include <span>

#include "classes/phase.h"
#include "classes/phases.h"

namespace kelvaro {

// Decodes the buffer and stores one record per line feed. Does nothing when the buffer is empty
// or does not begin with "A". Throws FormatError at the first field that cannot be read; the
// lines stored before it stay stored.
void saveThreePhasesData(Phases& phases, std::span<const std::uint8_t> trameBuffer);

// Stores a copy of the record as the line lineNumber (1 for the first line of a frame) and
// keeps each list at most 21 entries long.
void saveDataIntoClass(Phases& phases, const Phase& record, std::int64_t lineNumber);

}  // namespace kelvaro
