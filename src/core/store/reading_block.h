// Up to 256 readings in a row, kept series by series in chunks of 64: the form in which the
// readings store writes them. Each chunk of a series holds its minimum, maximum, sum and count,
// then its values as changes (a byte or two each), so that a span that starts or ends inside the
// block reads one chunk, not the block.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/reading.h"

namespace kelvaro {

// Bytes of a store that do not decode: a record cut short or changed on the disk.
class StoreDamaged : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SeriesSummary {
    std::int64_t min = std::numeric_limits<std::int64_t>::max();
    std::int64_t max = std::numeric_limits<std::int64_t>::min();
    std::int64_t sum = 0;
    std::uint64_t count = 0;

    void add(std::int64_t value) {
        min = value < min ? value : min;
        max = value > max ? value : max;
        sum += value;
        ++count;
    }
    void merge(const SeriesSummary& other) {
        if (other.count == 0) {
            return;
        }
        min = other.min < min ? other.min : min;
        max = other.max > max ? other.max : max;
        sum += other.sum;
        count += other.count;
    }
    bool operator==(const SeriesSummary&) const = default;
};

using BlockSummary = std::array<SeriesSummary, seriesCount>;

inline constexpr std::size_t blockReadings = 256;
inline constexpr std::size_t chunkReadings = 64;
inline constexpr std::size_t blockChunks = blockReadings / chunkReadings;

// Readings gathered for one block, in the order they came.
class ReadingBlock {
  public:
    void add(const StoredReading& reading);
    std::size_t size() const { return times_.size(); }
    bool full() const { return size() == blockReadings; }
    std::int64_t firstTime() const { return times_.front(); }
    std::int64_t lastTime() const { return times_.back(); }
    const BlockSummary& summary() const { return summary_; }

    // The block as a record: its length, its checksum, then the readings.
    std::string encode() const;

  private:
    std::vector<std::int64_t> times_;
    std::vector<int> offsets_;
    std::vector<char> wirings_;
    std::array<std::vector<std::optional<std::int64_t>>, seriesCount> series_;
    BlockSummary summary_;
};

// A record read back: the times at once, a series' values a chunk at a time when asked.
class BlockRecord {
  public:
    // Checks the record's length and, when asked, its checksum; throws StoreDamaged.
    BlockRecord(std::string bytes, bool verify);

    std::size_t size() const { return count_; }
    const std::vector<std::int64_t>& times() const { return times_; }
    // The values of a chunk of a series, nothing where a reading lacks it.
    using ChunkValues = std::array<std::optional<std::int64_t>, chunkReadings>;
    void chunkValues(std::size_t series, std::size_t chunk, ChunkValues& into) const;
    // Adds the summary of a whole chunk of a series to into.
    void addChunk(std::size_t series, std::size_t chunk, SeriesSummary& into) const;
    std::size_t chunkSize(std::size_t chunk) const;
    // The whole reading at that place in the block.
    StoredReading reading(std::size_t index) const;
    std::size_t bytes() const { return bytes_.size(); }

  private:
    // The chunk's summary, and where its values start.
    SeriesSummary chunkSummary(std::size_t series, std::size_t chunk, std::size_t& at) const;

    std::string bytes_;
    std::size_t count_ = 0;
    std::vector<std::int64_t> times_;
    std::vector<int> offsets_;
    std::vector<char> wirings_;
    std::array<std::array<std::uint32_t, blockChunks>, seriesCount> chunkAt_{};
};

// The length a record declares in its first four bytes, header included.
std::size_t recordLength(std::string_view header);
inline constexpr std::size_t recordHeaderBytes = 8;

}  // namespace kelvaro
