/*
 * Reads a recording in one pass: the head tells the kind, then head and rest are joined into one
 * stream for that kind's reader. With a trace given, text passes through a further buffer that
 * reports where lines start, while a journal's records are reported one by one. Whatever the kind,
 * a reading goes through one callback that numbers it, notes a step back in time and hands it on
 * with its lines. The trace is finished once the reader has returned, and a failed read of the
 * file is looked for last.
 */
#include "recordings/recording_readings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <streambuf>
#include <vector>

#include "acquisition/journal_format.h"
#include "acquisition/trace.h"
#include "errors.h"
#include "files/file_error.h"
#include "files/input_file.h"
#include "recordings/json_lines_reader.h"
#include "recordings/recording_trace.h"
#include "store/readings_csv_reader.h"
#include "text/iso_time.h"
#include "text/utf8_path.h"

namespace kelvaro {

namespace {

// A journal's frames: one that does not decode was traced but never stored, as live; it is
// counted by its place among the frames, a journal having no lines.
// Its lines are those of its trace with the poll times, every frame's, as the Debug screen
// showed them live. Returns where the records read end: a run still writing adds more after.
std::uint64_t readJournal(std::streambuf& bytes, RecordingContent& content,
                          const std::function<void(const StoredReading&, FileLines)>& take,
                          RecordingTrace* trace) {
    try {
        JournalReader reader(bytes);
        JournalRecord record;
        FrameRecords records{};
        TraceStamp stamp;
        std::string text;
        std::uint64_t line = 0;
        for (std::uint64_t frame = 1;; ++frame) {
            // Taken before next() moves on: the trace seeks here to read the record again when its
            // lines are shown.
            const std::uint64_t offset = reader.offset();
            if (!reader.next(record)) {
                // A damaged header adds one to the damaged stretches counted by the reader.
                content.damagedRecords = reader.damaged() + (reader.headerDamaged() ? 1 : 0);
                return reader.offset();
            }
            text.clear();
            appendTraceLines(text, record.lines, stamp.at(record.pollTime));
            if (trace != nullptr) {
                trace->addRecord(offset, text);
            }
            // Lines count from 0 and advance for a frame that does not decode too, so they stay in
            // step with the trace: after two frames of four lines, the third begins at 8.
            const FileLines lines{
                line, static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'))};
            line += lines.count;
            try {
                decodeFrame(record.lines, records);
            } catch (const FormatError& e) {
                content.unreadable.add(
                    frame, 1, std::string("frame ") + std::to_string(frame) + ": " + e.what());
                continue;
            }
            take(storedReadingOf(records, record.pollTime), lines);
        }
    } catch (const TraceJournalError& e) {
        throw RecordingError(e.what());
    }
}

// A readings CSV reading by reading: one that does not read whole is counted and passed over.
void readReadings(std::streambuf& bytes, RecordingContent& content,
                  const std::function<void(const StoredReading&, FileLines)>& take) {
    std::istream in(&bytes);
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
    // The time is written with the offset kept for that very reading.
    text += isoLocalTime(localTimeAtOffset(firstTime, firstOffsetMinutes));
    text += ")";
    return text;
}

namespace {

InputFile openRecording(const std::filesystem::path& file) {
    try {
        return InputFile(file);
    } catch (const FileError& e) {
        throw RecordingError(e.what());
    }
}

// The first bytes, read once: what tells the kind, given again to the kind's reader.
std::string headOf(std::streambuf& in) {
    std::string head(recordingHeadBytes, '\0');
    // A short file gives fewer bytes than asked for, and a negative result counts as none, so the
    // head is cut to what was really read.
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(
        in.sgetn(head.data(), static_cast<std::streamsize>(head.size())), 0)));
    return head;
}

// The head read to tell the kind, then the rest of the file: a pipe is read once.
class HeadThenRest : public std::streambuf {
  public:
    HeadThenRest(std::string head, std::streambuf& rest) : head_(std::move(head)), rest_(rest) {
        // The get area must point into head_, the member, as the parameter has been moved from.
        // underflow() is called only once these bytes are used up.
        setg(head_.data(), head_.data(), head_.data() + head_.size());
    }

  protected:
    int_type underflow() override {
        const std::streamsize got =
            rest_.sgetn(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
        if (got <= 0) {
            return traits_type::eof();
        }
        setg(chunk_.data(), chunk_.data(), chunk_.data() + got);
        // to_int_type keeps a 0xff byte from being taken for the end of the file.
        return traits_type::to_int_type(chunk_[0]);
    }

  private:
    std::string head_;
    std::streambuf& rest_;
    std::array<char, 64 * 1024> chunk_{};
};

}  // namespace

// Opens the file for itself and reads only its head, so a later readRecording opens it again and
// starts at the first byte.
RecordingKind recordingKindOf(const std::filesystem::path& file) {
    InputFile input = openRecording(file);
    return recordingKindOf(headOf(input), utf8Of(file));
}

RecordingContent readRecording(const std::filesystem::path& file,
                               const std::function<void(const StoredReading&)>& take) {
    return readRecording(
        file, [&](const StoredReading& reading, FileLines) { take(reading); }, nullptr);
}

namespace {

// Passes a file's bytes on to its reader, telling the trace where each line starts: the lines
// it indexes are those the reader read, however the file grows meanwhile.
class LineStartsBuffer : public std::streambuf {
  public:
    LineStartsBuffer(std::streambuf& source, RecordingTrace& trace)
        : source_(source), trace_(trace) {}
    std::uint64_t bytes() const { return offset_; }

  protected:
    // If the first chunk is "ab", a line feed and "cd", the starts are 0 and 3, and atLineStart_
    // stays false so that the next chunk goes on with the second line. A feed at the very end of
    // the file adds no start for an empty line after it.
    int_type underflow() override {
        const std::streamsize got =
            source_.sgetn(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
        if (got <= 0) {
            return traits_type::eof();
        }
        const auto size = static_cast<std::size_t>(got);
        starts_.clear();
        for (std::size_t i = 0; i < size;) {
            if (atLineStart_) {
                starts_.push_back(offset_ + i);
            }
            const void* feed = std::memchr(chunk_.data() + i, '\n', size - i);
            if (feed == nullptr) {
                atLineStart_ = false;
                break;
            }
            i = static_cast<std::size_t>(static_cast<const char*>(feed) - chunk_.data()) + 1;
            atLineStart_ = true;
        }
        trace_.lineStarts(starts_);
        // Moved on only after the starts are made, as they are counted from the offset of the
        // chunk's first byte.
        offset_ += size;
        setg(chunk_.data(), chunk_.data(), chunk_.data() + size);
        return traits_type::to_int_type(chunk_[0]);
    }

  private:
    std::streambuf& source_;
    RecordingTrace& trace_;
    std::array<char, 64 * 1024> chunk_{};
    std::vector<std::uint64_t> starts_;
    std::uint64_t offset_ = 0;
    bool atLineStart_ = true;
};

}  // namespace

namespace {

RecordingContent readFrom(std::streambuf& in, const std::string& name,
                          const std::function<void(const StoredReading&, FileLines)>& take,
                          RecordingTrace* trace) {
    RecordingContent content;
    std::string head = headOf(in);
    content.kind = recordingKindOf(head, name);
    HeadThenRest bytes(std::move(head), in);
    std::optional<LineStartsBuffer> indexed;
    // A journal is not indexed by its line feeds: readJournal tells the trace of its records
    // instead.
    if (trace != nullptr && content.kind != RecordingKind::journal) {
        indexed.emplace(bytes, *trace);
    }
    std::streambuf& text = indexed ? static_cast<std::streambuf&>(*indexed) : bytes;
    std::uint64_t journalEnd = 0;
    // Every reading is kept in file order; one whose time goes back from the one before is
    // flagged.
    std::optional<std::int64_t> before;
    const std::function<void(const StoredReading&, FileLines)> keep =
        [&](const StoredReading& reading, FileLines lines) {
            ++content.readings;
            // Compared with the reading just before, not with the latest time so far: of the times
            // 10, 20, 15, 16 only the third goes back. The count is raised only when the time does
            // go back, and it is 0 just once, so the first such reading alone is noted.
            if (before && reading.time < *before && content.backInTime.count++ == 0) {
                content.backInTime.first = content.readings;
                content.backInTime.firstTime = reading.time;
                content.backInTime.firstOffsetMinutes = reading.utcOffsetMinutes;
            }
            before = reading.time;
            take(reading, lines);
        };
    const auto takeFrame = [&](const FrameRecords& records, const LocalTime& time,
                               FileLines lines) { keep(storedReadingOf(records, time), lines); };
    switch (content.kind) {
        case RecordingKind::journal:
            journalEnd = readJournal(bytes, content, keep, trace);
            break;
        case RecordingKind::readingsCsv:
            readReadings(text, content, keep);
            break;
        case RecordingKind::traceCsv:
            readTraceCsv(text, takeFrame, content.unreadable);
            break;
        case RecordingKind::jsonLines:
            readJsonLines(text, takeFrame, content.unreadable);
            break;
    }
    if (trace != nullptr) {
        // finish() writes out what is pending and opens the indexes for reading, so it must come
        // after the last line and reading. It takes the number of bytes passed on for a text file,
        // and for a journal the offset where its records ended.
        trace->finish(indexed ? indexed->bytes() : journalEnd);
    }
    return content;
}

}  // namespace

RecordingContent readRecording(std::streambuf& bytes, const std::string& name,
                               const std::function<void(const StoredReading&, FileLines)>& take) {
    return readFrom(bytes, name, take, nullptr);
}

RecordingContent readRecording(const std::filesystem::path& file,
                               const std::function<void(const StoredReading&, FileLines)>& take,
                               RecordingTrace* trace) {
    InputFile input = openRecording(file);
    RecordingContent content = readFrom(input, utf8Of(file), take, trace);
    // To the readers a failed read looks like the end of the file, so it has to be asked for here,
    // or a part would pass for the whole. Readings read before the failure have already been
    // handed to take when this throws.
    if (!input.failure().empty()) {
        throw RecordingError(utf8Of(file) + " cannot be read to its end (" + input.failure() + ")");
    }
    return content;
}

}  // namespace kelvaro
