// What a recording file is, told from its first bytes rather than its name: a trace CSV (the
// Debug screen's save), a readings CSV ("Record…"), the JSON lines of `record --jsonl`, or a
// run's journal.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvaro {

enum class RecordingKind { traceCsv, readingsCsv, jsonLines, journal };

// A file that is none of them, or cannot be read; the message names the file.
class RecordingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The bytes to read for recordingKindOf: the first line of each kind fits, and so does a
// journal's first whole record after a damaged header.
inline constexpr std::size_t recordingHeadBytes = 80 * 1024;

// The kind of the file named name from its first bytes; throws RecordingError naming what was
// expected when they are of none. A journal is known by its header or, when that is damaged, by
// a record that checks.
RecordingKind recordingKindOf(std::string_view head, const std::string& name);

// "a trace CSV", "a readings CSV", ...
std::string_view recordingKindName(RecordingKind kind);

// Whether the kind keeps the lines the device sent (a trace CSV, a journal), of which a trace CSV
// is made. A readings CSV and JSON lines keep the decoded values alone: their frames' text, its
// padding and what the device sent where a reading stays empty, cannot be made again.
bool keepsDeviceLines(RecordingKind kind);

}  // namespace kelvaro
