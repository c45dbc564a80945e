/*
 * Tells the kind of a recording by tests on its first bytes, the header and the first line before
 * the test for a whole journal record. The text kinds are judged by the first line alone, with its
 * line end taken off. The names and the question of device lines are plain look-ups on the kind
 * found.
 */
#include "recordings/recording_kind.h"

#include "acquisition/journal_format.h"
#include "recordings/trace_stamp.h"
#include "views/readings_csv.h"

namespace kelvaro {

namespace {

std::string_view firstLine(std::string_view head) {
    const std::size_t end = head.find('\n');
    // Without a line feed, end is npos and substr gives the whole head.
    std::string_view line = head.substr(0, end);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// The 22 characters needed are a stamp of 19, the separator at 19 and 20, and the letter at 21.
// The size is tested first because line[21] must exist.
bool isTraceLine(std::string_view line) {
    if (line.size() < 22 || line.substr(19, 2) != ", ") {
        return false;
    }
    const char letter = line[21];
    return (letter == 'A' || letter == 'B' || letter == 'C') &&
           parseTraceTimestamp(line.substr(0, 19)).has_value();
}

}  // namespace

RecordingKind recordingKindOf(std::string_view head, const std::string& name) {
    if (head.starts_with(journal::magic) || head.starts_with(journal::firstMagic)) {
        return RecordingKind::journal;
    }
    const std::string_view line = firstLine(head);
    if (line == firstLine(readingsHeader)) {
        return RecordingKind::readingsCsv;
    }
    if (isTraceLine(line)) {
        return RecordingKind::traceCsv;
    }
    if (line.starts_with("{\"")) {
        return RecordingKind::jsonLines;
    }
    // Reached only when neither the header nor the first line told the kind.
    if (journal::holdsRecord({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()})) {
        return RecordingKind::journal;
    }
    throw RecordingError(
        name + (head.empty() ? " is empty" : " is no recording of this tool") +
        ": expected a trace CSV (kelvaroData-….csv), a readings CSV (kelvaroReadings-….csv), "
        "the JSON lines of record --jsonl, or a run's journal");
}

std::string_view recordingKindName(RecordingKind kind) {
    switch (kind) {
        case RecordingKind::traceCsv:
            return "a trace CSV";
        case RecordingKind::readingsCsv:
            return "a readings CSV";
        case RecordingKind::jsonLines:
            return "JSON lines";
        case RecordingKind::journal:
            return "a journal";
    }
    return "a recording";
}

bool keepsDeviceLines(RecordingKind kind) {
    return kind == RecordingKind::traceCsv || kind == RecordingKind::journal;
}

}  // namespace kelvaro
