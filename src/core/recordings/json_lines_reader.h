// Reads the JSON lines of `record --jsonl` back into frames: each line one decoded line of a
// frame ({"time", "line", "record"}), the four lines of a frame sharing their time. A frame is
// taken when its four lines read whole and in order, and their values are exactly what the live
// decoder makes of a frame the device can send.
#pragma once

#include <functional>
#include <streambuf>

#include "acquisition/frame_parser.h"
#include "recordings/recording_lines.h"
#include "text/file_lines.h"
#include "text/local_time.h"

namespace kelvaro {

void readJsonLines(
    std::streambuf& in,
    const std::function<void(const FrameRecords&, const LocalTime&, FileLines)>& take,
    UnreadableLines& unreadable);

}  // namespace kelvaro
