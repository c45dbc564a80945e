// A recording that holds values rather than the device's bytes (JSON lines, a readings CSV) is
// read by the rules that hold live: its values are taken only when they are exactly what the
// live decoder makes of a frame the device can send. The frame is made again from the values
// and decoded, so that an angle of 720, a line voltage on a star line, two decimals, a wiring
// letter of its own on one line or a value beyond what a frame holds are damage, not readings.
#pragma once

#include <array>

#include "acquisition/frame_parser.h"
#include "store/reading.h"

namespace kelvaro {

// The records as the live decoder gives them. Throws FormatError about the line (1 for phase1)
// that breaks a rule, naming the value.
FrameRecords checkedRecords(const FrameRecords& records);

// The reading as the live decoder gives it, each line read with its own wiring letter. Throws
// FormatError as checkedRecords, naming the readings CSV's column.
StoredReading checkedReading(const StoredReading& reading,
                             const std::array<char, readingLines>& wiring);

}  // namespace kelvaro
