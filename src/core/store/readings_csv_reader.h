// Reads a readings CSV (the file of "Record…" and `record --readings`) back into readings, by
// the rules that hold live: a reading is the four rows of one frame, in order, whole, with
// values a frame can hold, each taken exactly as written (230.8 stays 2308 tenths), or it is not
// read at all.
#pragma once

#include <array>
#include <functional>
#include <istream>
#include <stdexcept>
#include <string>

#include "recordings/recording_lines.h"
#include "store/reading.h"
#include "text/file_lines.h"

namespace kelvaro {

// A file that is no readings CSV, or a row of it that does not parse; the message names the
// line: "line 12: voltage_V \"23x\" is not a number".
class ReadingsCsvError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ReadingsCsvContent {
    std::uint64_t readings = 0;
    // Which of phase1, phase2, phase3 and sum the file has rows of.
    std::array<bool, readingLines> lines{};
};

// Hands each reading to take, in file order: the rows of one frame share a time and come in
// the order phase1, phase2, phase3, sum. A reading that lacks a row, holds one that does not
// parse, or holds values no frame can hold is counted in unreadable with its rows and passed
// over; without unreadable, ReadingsCsvError is thrown at the first, the readings before it
// handed over. A file whose first line is not the header throws either way.
ReadingsCsvContent readReadingsCsv(std::istream& in,
                                   const std::function<void(const StoredReading&)>& take,
                                   UnreadableLines* unreadable = nullptr);
// The same, each reading with the lines from its first row to its last.
ReadingsCsvContent readReadingsCsv(std::istream& in,
                                   const std::function<void(const StoredReading&, FileLines)>& take,
                                   UnreadableLines* unreadable = nullptr);

}  // namespace kelvaro
