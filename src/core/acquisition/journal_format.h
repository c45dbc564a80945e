// The journal of a run's trace on disk: a header naming the run's start, then one record for
// each frame taken in, holding the poll time and the frame's complete lines as received. It is
// only ever appended to; a record cut off by a crash or a full disk ends what can be read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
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

inline constexpr std::string_view magic = "KELVARO TRACE 1\n";
inline constexpr std::size_t timeSize = 9;
inline constexpr std::size_t headerSize = magic.size() + timeSize;
// A marker byte that no traced line holds (they are ASCII), the poll time, the lines' length.
inline constexpr std::uint8_t recordMarker = 0xFF;
inline constexpr std::size_t recordHeaderSize = 1 + timeSize + 4;
// Far above any frame's lines; a length beyond it is a damaged record, not one to allocate.
inline constexpr std::uint32_t longestRecord = 1u << 20;

std::string header(const LocalTime& runStart);
std::string recordHeader(const LocalTime& pollTime, std::size_t length);

}  // namespace journal

// One frame of a journal.
struct JournalRecord {
    LocalTime pollTime;
    std::vector<std::uint8_t> lines;
};

// Reads a journal's records in order, from a record's offset up to an end (a length that the
// writer had reached, or the whole file).
class JournalReader {
  public:
    // Reads the header. Throws TraceJournalError when the file cannot be opened or is no journal.
    explicit JournalReader(const std::filesystem::path& path);

    const LocalTime& runStart() const { return runStart_; }
    // Where the next record begins.
    std::uint64_t offset() const { return offset_; }
    void seek(std::uint64_t offset);
    // The next whole record before end, or nothing at the end or at a cut-off or damaged record.
    bool next(JournalRecord& record, std::uint64_t end = UINT64_MAX);

  private:
    std::filesystem::path path_;
    std::ifstream in_;
    LocalTime runStart_;
    std::uint64_t offset_ = journal::headerSize;
};

// What a journal holds: its run's start, its whole records, and where they end.
struct JournalSummary {
    LocalTime runStart;
    std::uint64_t frames = 0;
    std::uint64_t end = journal::headerSize;
};

// Reads the whole journal. Throws TraceJournalError as JournalReader.
JournalSummary summarizeJournal(const std::filesystem::path& path);

}  // namespace kelvaro
