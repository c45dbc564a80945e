/*
 * Gathers a journal's records as stamped text in one reused string, and hands it on once it has
 * reached a mebibyte or the records have run out. A stop through goOn still reports the lines
 * handed over until then.
 */
#include "acquisition/journal_export.h"

#include <algorithm>

#include "acquisition/journal_format.h"
#include "acquisition/trace.h"

namespace kelvaro {

namespace {

constexpr std::size_t pieceSize = std::size_t{1} << 20;

}  // namespace

JournalExport writeTimestampedText(const std::filesystem::path& journal, std::uint64_t end,
                                   const std::function<void(std::string_view)>& write,
                                   const std::function<bool(std::uint64_t)>& goOn) {
    JournalReader reader(journal);
    JournalExport done;
    JournalRecord record;
    TraceStamp stamp;
    std::string piece;
    // A piece ends only after a record has carried it to its size or past it, so the extra room
    // spares a regrowth for a small overrun.
    piece.reserve(pieceSize + 4096);
    const auto hand = [&] {
        done.lines += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
        write(piece);
        piece.clear();
    };
    while (true) {
        if (!goOn(reader.offset())) {
            return done;
        }
        while (piece.size() < pieceSize && reader.next(record, end)) {
            appendTraceLines(piece, record.lines, stamp.at(record.pollTime));
        }
        if (piece.empty()) {
            break;
        }
        hand();
    }
    done.complete = true;
    return done;
}

}  // namespace kelvaro
