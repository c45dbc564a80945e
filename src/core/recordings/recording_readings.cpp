#include "recordings/recording_readings.h"

#include <fstream>

#include "acquisition/journal_format.h"
#include "errors.h"
#include "recordings/json_lines_reader.h"
#include "store/readings_csv_reader.h"
#include "text/utf8_path.h"

namespace kelvaro {

namespace {

std::string nameOf(const std::filesystem::path& file) {
    return utf8Of(file);
}

// A journal's frames: one that does not decode was traced but never stored, as live; it is
// counted by its place among the frames, a journal having no lines.
void readJournal(const std::filesystem::path& file, RecordingContent& content,
                 const std::function<void(const StoredReading&)>& take) {
    try {
        JournalReader reader(file);
        JournalRecord record;
        FrameRecords records{};
        for (std::uint64_t frame = 1; reader.next(record); ++frame) {
            try {
                decodeFrame(record.lines, records);
            } catch (const FormatError& e) {
                content.unreadable.add(
                    frame, 1, std::string("frame ") + std::to_string(frame) + ": " + e.what());
                continue;
            }
            take(storedReadingOf(records, record.pollTime));
            ++content.readings;
        }
    } catch (const TraceJournalError& e) {
        throw RecordingError(e.what());
    }
}

// A readings CSV row by row: a row that does not parse is counted and passed over; the other
// rows of its frame, each whole, are taken.
void readReadings(std::istream& in, RecordingContent& content,
                  const std::function<void(const StoredReading&)>& take) {
    try {
        readReadingsCsv(
            in,
            [&](const StoredReading& reading) {
                take(reading);
                ++content.readings;
            },
            &content.unreadable);
    } catch (const ReadingsCsvError& e) {
        throw RecordingError(e.what());
    }
}

}  // namespace

RecordingContent readRecording(const std::filesystem::path& file,
                               const std::function<void(const StoredReading&)>& take) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        throw RecordingError(nameOf(file) + " is a folder, not a recording");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw RecordingError(std::string("cannot read ") + nameOf(file));
    }
    std::string head(recordingHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        throw RecordingError(std::string("cannot read ") + nameOf(file));
    }
    RecordingContent content;
    content.kind = recordingKindOf(head, nameOf(file));
    in.clear();
    in.seekg(0);
    const auto takeFrame = [&](const FrameRecords& records, const LocalTime& time) {
        take(storedReadingOf(records, time));
        ++content.readings;
    };
    switch (content.kind) {
        case RecordingKind::journal:
            readJournal(file, content, take);
            break;
        case RecordingKind::readingsCsv:
            readReadings(in, content, take);
            break;
        case RecordingKind::traceCsv:
            readTraceCsv(in, takeFrame, content.unreadable);
            break;
        case RecordingKind::jsonLines:
            readJsonLines(in, takeFrame, content.unreadable);
            break;
    }
    if (in.bad()) {
        throw RecordingError(std::string("cannot read ") + nameOf(file) + " to its end");
    }
    return content;
}

}  // namespace kelvaro
