// The readings of a recording file, whatever its kind, streamed in file order by the rules that
// hold live: a frame or a readings row is taken whole or not at all, and what cannot be read is
// counted and named, never shown as values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <streambuf>
#include <string>

#include "recordings/recording_kind.h"
#include "recordings/trace_csv_reader.h"
#include "store/reading.h"
#include "text/file_lines.h"

namespace kelvaro {

// Readings whose time goes back from the one before: kept in file order, and said.
struct BackInTime {
    std::uint64_t count = 0;
    std::uint64_t first = 0;  // its place among the readings, from 1
    std::int64_t firstTime = 0;
    int firstOffsetMinutes = 0;

    // "3 readings go back in time from the one before (the first: reading 1204, at
    // 2026-12-17T09:14:07+01:00)"; empty when none.
    std::string summary() const;
};

struct RecordingContent {
    RecordingKind kind = RecordingKind::traceCsv;
    std::uint64_t readings = 0;
    UnreadableLines unreadable;
    BackInTime backInTime;
    // A journal's stretches of bytes that held no record that checks (its header among them),
    // skipped as the recovery offer skips them.
    std::uint64_t damagedRecords = 0;
};

// The kind of the recording at file, from its first bytes. Throws RecordingError, naming it, when
// it cannot be read or is of no kind.
RecordingKind recordingKindOf(const std::filesystem::path& file);

// Hands each reading of the file to take. Throws RecordingError when the file cannot be read or
// is of no kind that opens, naming it.
RecordingContent readRecording(const std::filesystem::path& file,
                               const std::function<void(const StoredReading&)>& take);

class RecordingTrace;
// The same, each reading with the lines it came from, in the file or, for a journal, in its
// trace with the poll times. trace, when given, takes the text as it is read.
RecordingContent readRecording(const std::filesystem::path& file,
                               const std::function<void(const StoredReading&, FileLines)>& take,
                               RecordingTrace* trace);

// The same from bytes read once from their start, named name in messages.
RecordingContent readRecording(std::streambuf& bytes, const std::string& name,
                               const std::function<void(const StoredReading&, FileLines)>& take);

}  // namespace kelvaro
