// The readings of a recording file, whatever its kind, streamed in file order by the rules that
// hold live: a frame or a readings row is taken whole or not at all, and what cannot be read is
// counted and named, never shown as values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "recordings/recording_kind.h"
#include "recordings/trace_csv_reader.h"
#include "store/reading.h"

namespace kelvaro {

struct RecordingContent {
    RecordingKind kind = RecordingKind::traceCsv;
    std::uint64_t readings = 0;
    UnreadableLines unreadable;
};

// Hands each reading of the file to take. Throws RecordingError when the file cannot be read or
// is of no kind that opens, naming it.
RecordingContent readRecording(const std::filesystem::path& file,
                               const std::function<void(const StoredReading&)>& take);

}  // namespace kelvaro
