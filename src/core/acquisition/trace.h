// Appends the text of a frame buffer to the trace, plainly and with the poll's timestamp.
#pragma once

#include <cstdint>
#include <span>

#include "classes/tempo_data.h"
#include "text/local_time.h"

namespace kelvaro {

// Appends the buffer's complete lines (up to and including its last line feed): a cut-off
// beginning of the next frame would otherwise run on into the next poll's first line. Each
// "T" is written "ABC", and the timestamp and ", " go in front of every line letter of the
// timestamped text. Throws FormatError, appending nothing, when a byte of the buffer is not
// ASCII.
void saveDataIntoTempoClass(TempoData& trace, std::span<const std::uint8_t> trameBuffer,
                            const LocalTime& pollTime);

}  // namespace kelvaro
