// Up to 256 readings in a row, written as records of 64, series by series: the form in which the
// readings store keeps them. Each record holds, for each series, the minimum, maximum, sum and
// count of its own readings and of the block's readings before and after it, then its values as
// changes (a byte or two each), so that a span that starts or ends inside a block reads one
// record there, whatever else of the block it covers.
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

// Readings gathered for one block, in the order they came.
class ReadingBlock {
  public:
    void add(const StoredReading& reading);
    std::size_t size() const { return times_.size(); }
    bool full() const { return size() == blockReadings; }
    std::int64_t firstTime() const { return times_.front(); }
    std::int64_t lastTime() const { return times_.back(); }
    const BlockSummary& summary() const { return summary_; }

    // The block as records of 64 readings: each with its length and checksum, its readings,
    // and for each series the summary of the chunk, of the chunks before it in the block and
    // of those after it.
    std::vector<std::string> encode() const;

  private:
    std::vector<std::int64_t> times_;
    std::vector<int> offsets_;
    std::vector<char> wirings_;
    std::array<std::vector<std::optional<std::int64_t>>, seriesCount> series_;
    BlockSummary summary_;
};

// Which readings of its block a chunk's summary covers.
enum class ChunkPart { itself = 0, before = 1, after = 2 };

// One series of a chunk decoded: its summaries, which readings have a value, and the values.
struct ChunkSeries {
    std::array<SeriesSummary, 3> summaries{};  // by ChunkPart
    std::size_t count = 0;                     // readings in the chunk
    std::uint64_t present = 0;                 // bit i: reading i has a value
    std::array<std::int64_t, chunkReadings> values{};

    const SeriesSummary& summary(ChunkPart part) const {
        return summaries[static_cast<std::size_t>(part)];
    }
    std::optional<std::int64_t> at(std::size_t index) const {
        return ((present >> index) & 1) != 0 ? std::optional(values[index]) : std::nullopt;
    }
    // Adds the values of the readings begin..end (end excluded).
    void addTo(SeriesSummary& into, std::size_t begin, std::size_t end) const;
};

// A chunk read back: checked at once, decoded when asked. It holds its bytes only, so that a
// cache of records holds as many as it can.
class ChunkRecord {
  public:
    using Times = std::array<std::int64_t, chunkReadings>;

    // Checks the record's length and, when asked, its checksum; throws StoreDamaged.
    ChunkRecord(std::string bytes, bool verify);

    std::size_t size() const { return count_; }
    // The times of its readings, in the order kept.
    void times(Times& into) const;
    std::int64_t time(std::size_t index) const;
    char wiring(std::size_t index) const;
    SeriesSummary summary(std::size_t series, ChunkPart part) const;
    // A series whole: its summaries and its values.
    void decode(std::size_t series, ChunkSeries& into) const;
    // The whole reading at that place in the chunk.
    StoredReading reading(std::size_t index) const;
    std::size_t bytes() const { return bytes_.size(); }

  private:
    std::string bytes_;
    std::size_t count_ = 0;
    // Where the times, the zone offsets and the wirings start in bytes_.
    std::uint32_t timesAt_ = 0;
    std::uint32_t offsetsAt_ = 0;
    std::uint32_t wiringsAt_ = 0;
    std::array<std::uint32_t, seriesCount> seriesAt_{};
};

inline constexpr std::size_t recordHeaderBytes = 8;

}  // namespace kelvaro
