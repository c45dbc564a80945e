/*
 * Builds the record an entry is stored as and reads a segment back past its damage. framed puts
 * the length and checksum before the bytes, and entryAt gives an entry only when both hold.
 * scanSegment walks from offset 0, entry to entry; where entryAt gives nothing, nextEntryAfter
 * looks for the next one and the gap becomes a damaged stretch. countFromNext works on such a
 * finished scan, once the number of entries written is known.
 */
#include "publish/queue_file.h"

#include <algorithm>
#include <span>

#include "files/crc32c.h"

namespace kelvaro::queue_file {

namespace {

// A stretch read at a time while searching for the next entry after a damaged one.
constexpr std::uint64_t searchStep = 64 * 1024;

void putWord(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

std::uint32_t wordAt(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast through unsigned char matters where char is signed: a byte of 0x80 or more
        // would otherwise set the higher bits too.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

std::uint32_t checksum(std::string_view bytes) {
    return crc32c({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

bool plausibleLength(std::uint32_t length) {
    return length > 0 && length <= longestEntry;
}

// Whether a whole entry that checks begins at offset, its header being the first bytes of
// stretch (which holds from offset on, perhaps not the entry's whole length).
bool checksAt(const RecordReader& reader, std::uint64_t offset, std::uint64_t end,
              std::string_view stretch) {
    const std::uint32_t length = wordAt(stretch, 0);
    // The length is bounded before it is used, so that random bytes taken for a header cannot ask
    // for a huge buffer below.
    if (!plausibleLength(length) || offset + headerBytes + length > end) {
        return false;
    }
    if (headerBytes + length <= stretch.size()) {
        return checksum(stretch.substr(headerBytes, length)) == wordAt(stretch, 4);
    }
    std::string entry(length, '\0');
    return reader.read(offset + headerBytes, entry) && checksum(entry) == wordAt(stretch, 4);
}

}  // namespace

// The entry must hold 1 to longestEntry bytes, as entryAt refuses other lengths on reading.
std::string framed(std::string_view entry) {
    std::string record;
    record.reserve(headerBytes + entry.size());
    putWord(record, static_cast<std::uint32_t>(entry.size()));
    putWord(record, checksum(entry));
    record += entry;
    return record;
}

std::optional<std::uint32_t> lengthAt(const RecordReader& reader, std::uint64_t offset) {
    std::string header(headerBytes, '\0');
    if (!reader.read(offset, header)) {
        return std::nullopt;
    }
    return wordAt(header, 0);
}

std::optional<std::string> entryAt(const RecordReader& reader, std::uint64_t offset) {
    std::string header(headerBytes, '\0');
    if (!reader.read(offset, header)) {
        return std::nullopt;
    }
    const std::uint32_t length = wordAt(header, 0);
    if (!plausibleLength(length)) {
        return std::nullopt;
    }
    std::string entry(length, '\0');
    if (!reader.read(offset + headerBytes, entry) || checksum(entry) != wordAt(header, 4)) {
        return std::nullopt;
    }
    return entry;
}

// Every offset is a candidate: entries have no marker. A candidate's header is checked in the
// stretch read, and its bytes' checksum only when its length fits what is left.
std::optional<std::uint64_t> nextEntryAfter(const RecordReader& reader, std::uint64_t after,
                                            std::uint64_t end) {
    std::string stretch;
    for (std::uint64_t from = after + 1; from + headerBytes <= end; from += searchStep) {
        // Each stretch runs 7 bytes into the next one, so that a header beginning at the last
        // candidate offset is still whole in it.
        stretch.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(searchStep + headerBytes - 1, end - from)));
        // A failed read ends the search as if no entry followed; scanSegment then takes the rest
        // up to end as damaged.
        if (!reader.read(from, stretch)) {
            return std::nullopt;
        }
        const std::string_view bytes(stretch);
        const std::size_t candidates = std::min<std::size_t>(static_cast<std::size_t>(searchStep),
                                                             bytes.size() - headerBytes + 1);
        for (std::size_t i = 0; i < candidates; ++i) {
            if (checksAt(reader, from + i, end, bytes.substr(i))) {
                return from + i;
            }
        }
    }
    return std::nullopt;
}

std::uint64_t SegmentContent::entries() const {
    std::uint64_t count = whole;
    for (const DamagedStretch& stretch : damaged) {
        count += stretch.entries;
    }
    return count;
}

SegmentContent scanSegment(const RecordReader& reader, std::uint64_t end) {
    SegmentContent content;
    std::uint64_t at = 0;
    while (at < end) {
        // The reader may see bytes past end, so an entry that checks but runs over end is not
        // counted.
        if (const auto entry = entryAt(reader, at);
            entry && at + headerBytes + entry->size() <= end) {
            content.newest = at;
            at += headerBytes + entry->size();
            ++content.whole;
            continue;
        }
        const std::uint64_t next = nextEntryAfter(reader, at, end).value_or(end);
        const auto length = lengthAt(reader, at);
        // The count of one is exact when the damaged entry's own length leads to next: at 100 with
        // length 200, next must be 308. If next is further on, more entries may lie in the
        // stretch.
        const bool exact = length && plausibleLength(*length) && at + headerBytes + *length == next;
        content.damaged.push_back({at, next - at, 1, exact});
        at = next;
    }
    return content;
}

void countFromNext(SegmentContent& content, std::uint64_t entriesWritten) {
    const std::uint64_t counted = content.entries();
    const auto unknown = [](const DamagedStretch& stretch) { return !stretch.exact; };
    // With two or more unknown stretches there is no telling how to share out the missing entries,
    // so all are left as they are.
    if (entriesWritten <= counted ||
        std::count_if(content.damaged.begin(), content.damaged.end(), unknown) != 1) {
        return;
    }
    auto stretch = std::find_if(content.damaged.begin(), content.damaged.end(), unknown);
    // With 10 entries written and 8 counted, a stretch that stood for 1 now stands for 3.
    stretch->entries += entriesWritten - counted;
    stretch->exact = true;
}

}  // namespace kelvaro::queue_file
