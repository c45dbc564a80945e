// The journal of a run's trace on disk: a header naming the format and the run's start, then one
// record for each frame taken in, holding the poll time and the frame's complete lines as
// received. It is only ever appended to. Each record and the header carry a CRC-32C, so that a
// damaged record is known and skipped, never read in part, and reading goes on at the next
// record that checks. Journals of the first format, which had no checksums, are still read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "text/local_time.h"

namespace kelvaro {

// A journal that cannot be made, written or read; the message says which file and why.
class TraceJournalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace journal {

inline constexpr std::string_view magic = "KELVARO TRACE 2\n";
inline constexpr std::string_view firstMagic = "KELVARO TRACE 1\n";
inline constexpr std::size_t timeSize = 9;
inline constexpr std::size_t checksumSize = 4;
inline constexpr std::size_t headerSize = magic.size() + timeSize + checksumSize;
inline constexpr std::size_t firstHeaderSize = firstMagic.size() + timeSize;
// A marker byte, the poll time, the lines' length, the checksum of the time, the length and the
// lines. The lines of a frame that could not be stored may hold the marker byte too: a search
// for the next record after a damaged one tries each marker, and only a record that checks is
// taken.
inline constexpr std::uint8_t recordMarker = 0xFF;
inline constexpr std::size_t recordHeaderSize = 1 + timeSize + 4 + checksumSize;
inline constexpr std::size_t firstRecordHeaderSize = 1 + timeSize + 4;
// Far above any frame's lines; a length beyond it is a damaged record, not one to allocate.
inline constexpr std::uint32_t longestRecord = 1u << 16;
inline constexpr std::uint32_t firstLongestRecord = 1u << 20;

std::string header(const LocalTime& runStart);
// The whole record of a frame's lines, written in one piece.
std::string record(const LocalTime& pollTime, std::span<const std::uint8_t> lines);

// Whether the bytes hold a whole record that checks: a journal whose header is damaged is still
// known by its records, which nothing but a journal holds.
bool holdsRecord(std::span<const std::uint8_t> bytes);

}  // namespace journal

// One frame of a journal.
struct JournalRecord {
    LocalTime pollTime;
    std::vector<std::uint8_t> lines;
};

// Reads a journal's records in order, from a record's offset up to an end (a length that the
// writer had reached, or the whole file), skipping what is damaged.
class JournalReader {
  public:
    // Reads the header. Throws TraceJournalError when the file cannot be opened. A damaged
    // header is no failure: headerDamaged() says so, and the records are read all the same.
    explicit JournalReader(const std::filesystem::path& path);
    // The same from bytes read once from their start (a pipe): seek() only goes forward, and
    // the end is known once it is reached.
    explicit JournalReader(std::streambuf& bytes);
    ~JournalReader();
    JournalReader(const JournalReader&) = delete;
    JournalReader& operator=(const JournalReader&) = delete;

    // Nothing when the header is damaged.
    const std::optional<LocalTime>& runStart() const { return runStart_; }
    bool headerDamaged() const { return headerDamaged_; }
    // Where the records begin.
    std::uint64_t firstRecord() const { return firstRecord_; }
    // Where the next record begins.
    std::uint64_t offset() const { return offset_; }
    void seek(std::uint64_t offset);
    // The next whole record before end that checks, or nothing at the end. A stretch of bytes
    // that holds no record that checks is skipped and counted in damaged(); a journal of the
    // first format ends at its first damaged record.
    bool next(JournalRecord& record, std::uint64_t end = UINT64_MAX);
    // The damaged stretches skipped so far.
    std::uint64_t damaged() const { return damaged_; }

    // Where the bytes are read from: a file at any place, or a stream forward.
    class Bytes;

  private:
    void readHeader();
    void moveTo(std::uint64_t offset);
    std::size_t readBytes(std::uint8_t* into, std::size_t count);
    std::uint64_t size() const;
    bool readWhole(std::uint64_t offset, std::uint64_t end, std::span<std::uint8_t> header,
                   std::uint64_t longest, JournalRecord& record);
    bool readAt(std::uint64_t offset, std::uint64_t end, JournalRecord& record);
    bool readFirstFormatAt(std::uint64_t offset, std::uint64_t end, JournalRecord& record);
    std::optional<std::uint64_t> nextRecordAfter(std::uint64_t offset, std::uint64_t end,
                                                 JournalRecord& record);

    std::unique_ptr<Bytes> bytes_;
    std::optional<LocalTime> runStart_;
    bool firstFormat_ = false;
    bool headerDamaged_ = false;
    std::uint64_t firstRecord_ = journal::headerSize;
    std::uint64_t offset_ = journal::headerSize;
    std::uint64_t damaged_ = 0;
};

// What a journal holds: its run's start (the first frame's time when the header is damaged),
// its whole records, the damaged stretches skipped, and where the records end.
struct JournalSummary {
    LocalTime runStart;
    std::uint64_t frames = 0;
    std::uint64_t damaged = 0;
    std::uint64_t end = journal::headerSize;
};

// Reads the whole journal. Throws TraceJournalError as JournalReader.
JournalSummary summarizeJournal(const std::filesystem::path& path);

}  // namespace kelvaro
