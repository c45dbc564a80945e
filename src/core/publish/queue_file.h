// An outgoing queue's segment file: each entry's length and the CRC-32C of its bytes,
// little-endian, before its bytes. Read back, a damaged entry is known and passed over, and
// reading goes on at the next entry that checks, as the trace journal's reader does with its
// records; what was passed over is told, with how many entries it held where that is known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/record_reader.h"

namespace kelvaro::queue_file {

inline constexpr std::size_t headerBytes = 8;
// An entry is a reading's few hundred bytes; one far larger is no entry.
inline constexpr std::uint32_t longestEntry = 1 << 20;

// The entry with its header, as it is appended.
std::string framed(std::string_view entry);

// The entry at offset when it is whole and checks; nothing otherwise: cut, damaged, or empty
// (no entry is, and a stretch of zeros would otherwise read as many).
std::optional<std::string> entryAt(const RecordReader& reader, std::uint64_t offset);

// The length the header at offset gives, whether or not its entry checks; nothing when no
// whole header stands there.
std::optional<std::uint32_t> lengthAt(const RecordReader& reader, std::uint64_t offset);

// The first offset after `after` and before end at which a whole entry checks.
std::optional<std::uint64_t> nextEntryAfter(const RecordReader& reader, std::uint64_t after,
                                            std::uint64_t end);

// Bytes that hold no entry that checks, from one that did not check to the next that does or
// to the end of the file.
struct DamagedStretch {
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
    // The entries it held: one when the header of its first entry still led to the next entry,
    // else at least one (a header damaged too, a cut end after which any number was lost).
    std::uint64_t entries = 1;
    bool exact = false;
};

struct SegmentContent {
    std::uint64_t whole = 0;              // entries that check
    std::optional<std::uint64_t> newest;  // where the last of them begins
    std::vector<DamagedStretch> damaged;  // in file order
    std::uint64_t entries() const;        // whole and damaged
};

// Reads the segment's first end bytes.
SegmentContent scanSegment(const RecordReader& reader, std::uint64_t end);

// A segment followed by another holds as many entries as the next one's number says: a single
// stretch whose count was not known takes what is missing.
void countFromNext(SegmentContent& content, std::uint64_t entriesWritten);

}  // namespace kelvaro::queue_file
