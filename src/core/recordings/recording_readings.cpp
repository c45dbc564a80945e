#include "recordings/recording_readings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "acquisition/journal_format.h"
#include "errors.h"
#include "recordings/json_lines_reader.h"
#include "store/readings_csv_reader.h"
#include "text/iso_time.h"
#include "text/utf8_path.h"

namespace kelvaro {

namespace {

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
        readReadingsCsv(in, take, &content.unreadable);
    } catch (const ReadingsCsvError& e) {
        throw RecordingError(e.what());
    }
}

}  // namespace

std::string BackInTime::summary() const {
    if (count == 0) {
        return {};
    }
    std::string text = std::to_string(count);
    text += count == 1 ? " reading goes" : " readings go";
    text += " back in time from the one before (the first: reading ";
    text += std::to_string(first);
    text += ", at ";
    text += isoLocalTime(localTimeAtOffset(firstTime, firstOffsetMinutes));
    text += ")";
    return text;
}

namespace {

// "FILE cannot be read (Permission denied)", with the system's reason when it gave one.
std::string unreadable(const std::filesystem::path& file) {
    std::string text = utf8Of(file) + " cannot be read";
    if (errno != 0) {
        text.append(" (").append(std::strerror(errno)).append(")");
    }
    return text;
}

}  // namespace

RecordingKind recordingKindOf(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        throw RecordingError(utf8Of(file) + " is a folder, not a recording");
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    std::string head(recordingHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (!in.is_open() || in.bad()) {
        throw RecordingError(unreadable(file));
    }
    return recordingKindOf(head, utf8Of(file));
}

RecordingContent readRecording(const std::filesystem::path& file,
                               const std::function<void(const StoredReading&)>& take) {
    RecordingContent content;
    content.kind = recordingKindOf(file);
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw RecordingError(unreadable(file));
    }
    // Every reading is kept in file order; one whose time goes back from the one before is
    // flagged.
    std::optional<std::int64_t> before;
    const std::function<void(const StoredReading&)> keep = [&](const StoredReading& reading) {
        ++content.readings;
        if (before && reading.time < *before && content.backInTime.count++ == 0) {
            content.backInTime.first = content.readings;
            content.backInTime.firstTime = reading.time;
            content.backInTime.firstOffsetMinutes = reading.utcOffsetMinutes;
        }
        before = reading.time;
        take(reading);
    };
    const auto takeFrame = [&](const FrameRecords& records, const LocalTime& time) {
        keep(storedReadingOf(records, time));
    };
    switch (content.kind) {
        case RecordingKind::journal:
            readJournal(file, content, keep);
            break;
        case RecordingKind::readingsCsv:
            readReadings(in, content, keep);
            break;
        case RecordingKind::traceCsv:
            readTraceCsv(in, takeFrame, content.unreadable);
            break;
        case RecordingKind::jsonLines:
            readJsonLines(in, takeFrame, content.unreadable);
            break;
    }
    if (in.bad()) {
        throw RecordingError(std::string("cannot read ") + utf8Of(file) + " to its end");
    }
    return content;
}

}  // namespace kelvaro
