// Reads a trace CSV (the Debug screen's save, the crash recovery's, `record --csv`) back into the
// frames it holds, by the rule that holds live: a frame is decoded whole, with exactly the values
// the device sent, or not at all. Each line of the file is one line of a frame, after the time of
// the poll that read it ("2026-12-17 09.14.07, "), the sum line's letter written ABC.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <streambuf>
#include <string>

#include "acquisition/frame_parser.h"
#include "recordings/recording_lines.h"
#include "text/file_lines.h"
#include "text/local_time.h"

namespace kelvaro {

// Hands each frame that decodes to take, with the time of its poll and its lines, in file order;
// counts the others' lines in unreadable, and any line that is no trace line, naming the line
// where the fault is. Lines longer than a frame can be are unreadable without being kept in
// memory whole; a last line without its line feed is an unfinished write, never read.
void readTraceCsv(std::streambuf& in,
                  const std::function<void(const FrameRecords&, const LocalTime&, FileLines)>& take,
                  UnreadableLines& unreadable);

}  // namespace kelvaro
