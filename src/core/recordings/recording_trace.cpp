#include "recordings/recording_trace.h"

#include <algorithm>

#include "acquisition/trace.h"
#include "recordings/recording_lines.h"

namespace kelvaro {

namespace {

// The indexes hold fixed-width little-endian numbers, so that the nth is read at once.
constexpr std::size_t numberBytes = 8;
// Index entries are written a batch at a time.
constexpr std::size_t pendingBytesAtMost = 64 * 1024;
// Lines read for a screen are read in one go while they lie this close together.
constexpr std::uint64_t oneReadAtMost = 1024 * 1024;

void putNumber(std::string& out, std::uint64_t value) {
    for (std::size_t i = 0; i < numberBytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

std::uint64_t numberAt(std::string_view bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < numberBytes; ++i) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// The numbers at that place of an index: false when it holds fewer.
bool readNumbers(const RecordReader& index, std::uint64_t at, std::size_t count,
                 std::vector<std::uint64_t>& numbers) {
    std::string bytes(count * numberBytes, '\0');
    if (!index.read(at * numberBytes, bytes)) {
        return false;
    }
    numbers.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        numbers[i] = numberAt(bytes, i * numberBytes);
    }
    return true;
}

}  // namespace

RecordingTrace::RecordingTrace(const std::filesystem::path& file, bool journal,
                               const std::filesystem::path& folder)
    : file_(file),
      journal_(journal),
      starts_(NewFile::create(folder / "line-starts")),
      readings_(NewFile::create(folder / "reading-lines")) {}

RecordingTrace::~RecordingTrace() = default;

void RecordingTrace::lineStarts(std::span<const std::uint64_t> starts) {
    for (const std::uint64_t start : starts) {
        if (lines_ > 0) {
            longest_ = std::max<std::size_t>(longest_, start - lastStart_ - 1);
        }
        putNumber(startsPending_, start);
        lastStart_ = start;
        ++lines_;
    }
    if (startsPending_.size() >= pendingBytesAtMost) {
        flushStarts();
    }
}

// The text is made again from the record when shown: only where to read it is kept.
void RecordingTrace::addRecord(std::uint64_t offset, std::string_view text) {
    putNumber(startsPending_, offset);
    putNumber(startsPending_, lines_);
    ++records_;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t feed = std::min(text.find('\n', from), text.size());
        longest_ = std::max(longest_, feed - from);
        ++lines_;
        from = feed + 1;
    }
    if (startsPending_.size() >= pendingBytesAtMost) {
        flushStarts();
    }
}

void RecordingTrace::addReading(FileLines lines) {
    putNumber(readingsPending_, lines.first);
    putNumber(readingsPending_, lines.count);
    if (readingsPending_.size() >= pendingBytesAtMost) {
        readings_.append(readingsPending_);
        readingsPending_.clear();
    }
}

void RecordingTrace::flushStarts() {
    starts_.append(startsPending_);
    startsPending_.clear();
}

void RecordingTrace::finish(std::uint64_t end) {
    end_ = end;
    if (!journal_ && lines_ > 0) {
        // The last line, with or without its line feed.
        longest_ = std::max<std::size_t>(longest_, end_ - lastStart_);
    }
    flushStarts();
    readings_.append(readingsPending_);
    readingsPending_.clear();
    starts_.finish();
    readings_.finish();
    startsReader_ = std::make_unique<RecordReader>(starts_.path());
    readingsReader_ = std::make_unique<RecordReader>(readings_.path());
    if (journal_) {
        journalReader_ = std::make_unique<JournalReader>(file_);
    } else {
        textReader_ = std::make_unique<RecordReader>(file_);
    }
}

std::size_t RecordingTrace::longestLine(TraceForm) const {
    return std::min(longest_, longestRecordingLine);
}

std::vector<std::string> RecordingTrace::lines(std::uint64_t first, std::size_t count,
                                               TraceForm) const {
    if (first >= lines_ || count == 0 || !startsReader_) {
        return {};
    }
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, lines_ - first));
    return journal_ ? journalLines(first, count) : fileLines(first, count);
}

std::vector<std::string> RecordingTrace::fileLines(std::uint64_t first, std::size_t count) const {
    std::vector<std::string> found;
    // The starts of the lines asked for, and of the one after them, or the end of the text.
    std::vector<std::uint64_t> starts;
    if (!readNumbers(*startsReader_, first, count + (first + count < lines_ ? 1 : 0), starts)) {
        return found;
    }
    starts.resize(count + 1, end_);
    const std::uint64_t from = starts.front();
    const std::uint64_t to = starts.back();
    std::string together;
    const bool inOneRead = to - from <= oneReadAtMost;
    if (inOneRead) {
        together.resize(static_cast<std::size_t>(to - from));
        if (!textReader_->read(from, together)) {
            return found;  // the file was cut short since it was opened
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t length = starts[i + 1] - starts[i];
        std::string line;
        if (inOneRead) {
            line = together.substr(static_cast<std::size_t>(starts[i] - from),
                                   static_cast<std::size_t>(length));
        } else {  // a line far longer than a frame's, read only as far as it is shown
            line.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(length, longestRecordingLine + 1)));
            if (!textReader_->read(starts[i], line)) {
                return found;
            }
        }
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        if (line.size() > longestRecordingLine) {
            line.resize(longestRecordingLine);
        }
        found.push_back(std::move(line));
    }
    return found;
}

// The record that holds the first line is found in the index by halves, then the records are
// read from it on, their text made as the run's Debug screen made it.
std::vector<std::string> RecordingTrace::journalLines(std::uint64_t first,
                                                      std::size_t count) const {
    std::vector<std::string> found;
    std::vector<std::uint64_t> entry;
    std::uint64_t low = 0;
    std::uint64_t high = records_;
    while (high - low > 1) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (!readNumbers(*startsReader_, 2 * middle, 2, entry)) {
            return found;
        }
        (entry[1] <= first ? low : high) = middle;
    }
    if (!readNumbers(*startsReader_, 2 * low, 2, entry)) {
        return found;
    }
    journalReader_->seek(entry[0]);
    std::uint64_t line = entry[1];
    JournalRecord record;
    TraceStamp stamp;
    std::string text;
    while (found.size() < count && journalReader_->next(record)) {
        text.clear();
        appendTraceLines(text, record.lines, stamp.at(record.pollTime));
        for (std::size_t from = 0; from < text.size() && found.size() < count; ++line) {
            const std::size_t feed = std::min(text.find('\n', from), text.size());
            if (line >= first) {
                found.emplace_back(text, from, std::min(feed - from, longestRecordingLine));
            }
            from = feed + 1;
        }
    }
    return found;
}

FileLines RecordingTrace::linesOf(std::uint64_t reading) const {
    std::vector<std::uint64_t> lines;
    if (!readingsReader_ || !readNumbers(*readingsReader_, 2 * reading, 2, lines)) {
        return {};
    }
    return {lines[0], lines[1]};
}

}  // namespace kelvaro
