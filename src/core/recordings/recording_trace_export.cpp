/*
 * Refuses a kind of recording that keeps no device lines, then copies a trace CSV byte for byte or
 * has writeTimestampedText make the text from a journal's records. Both ways are given the same
 * end, write and goOn, so bytes appended since the recording was opened stay out. A stop by goOn
 * comes back as nullopt, while a finished run gives the line count.
 */
#include "recordings/recording_trace_export.h"

#include <algorithm>
#include <string>

#include "acquisition/journal_export.h"
#include "files/file_error.h"
#include "files/record_reader.h"
#include "text/utf8_path.h"
#include "views/csv_export.h"

namespace kelvaro {

namespace {

constexpr std::uint64_t pieceSize = std::uint64_t{1} << 20;

// The bytes as they are: a trace CSV is already the file the save makes.
std::optional<std::uint64_t> copyText(const std::filesystem::path& file, std::uint64_t end,
                                      const std::function<void(std::string_view)>& write,
                                      const std::function<bool(std::uint64_t)>& goOn) {
    std::optional<RecordReader> reader;
    try {
        reader.emplace(file);
    } catch (const FileError&) {
        throw RecordingError(utf8Of(file) + " cannot be read");
    }
    std::uint64_t lines = 0;
    std::string piece;
    for (std::uint64_t done = 0; done < end;) {
        if (!goOn(done)) {
            return std::nullopt;
        }
        // The last piece shrinks to what is left: an end of 2,500,000 gives two pieces of
        // 1,048,576 bytes and one of 402,848. Pieces are cut by size, so a line may be split
        // between two writes.
        piece.resize(static_cast<std::size_t>(std::min(pieceSize, end - done)));
        if (!reader->read(done, piece)) {
            throw RecordingError(utf8Of(file) + " is shorter than when it was opened");
        }
        lines += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
        done += piece.size();
        write(piece);
    }
    // piece still holds the last bytes written. With an end of 0 it is empty, and back() must not
    // be called on it.
    if (end > 0 && piece.back() != '\n') {
        ++lines;  // the last line, without its line feed
    }
    return lines;
}

}  // namespace

std::optional<std::uint64_t> writeRecordingTrace(const std::filesystem::path& file,
                                                 RecordingKind kind, std::uint64_t end,
                                                 const std::function<void(std::string_view)>& write,
                                                 const std::function<bool(std::uint64_t)>& goOn) {
    if (!keepsDeviceLines(kind)) {
        throw RecordingError(noDeviceLinesText(kind, utf8Of(file.filename())));
    }
    if (kind == RecordingKind::traceCsv) {
        return copyText(file, end, write, goOn);
    }
    const JournalExport exported = writeTimestampedText(file, end, write, goOn);
    if (!exported.complete) {
        return std::nullopt;
    }
    return exported.lines;
}

}  // namespace kelvaro
