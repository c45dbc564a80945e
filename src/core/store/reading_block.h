// Up to 64 readings in a row, kept series by series: the form in which the readings store
// writes them (each series' values as differences, a byte or two each) and reads them back one
// series at a time, with each series' minimum, maximum, sum and count over the block.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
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

inline constexpr std::size_t blockReadings = 64;

// Readings gathered for one block, in the order they came.
class ReadingBlock {
  public:
    void add(const StoredReading& reading);
    std::size_t size() const { return times_.size(); }
    bool full() const { return size() == blockReadings; }
    std::int64_t firstTime() const { return times_.front(); }
    std::int64_t lastTime() const { return times_.back(); }
    const BlockSummary& summary() const { return summary_; }

    // The block as a record: its length, its checksum, the summary, then the values.
    std::string encode() const;

  private:
    std::vector<std::int64_t> times_;
    std::vector<int> offsets_;
    std::vector<char> wirings_;
    std::array<std::vector<std::optional<std::int64_t>>, seriesCount> series_;
    BlockSummary summary_;
};

// A record read back: its parts are decoded on demand, a series at a time.
class BlockRecord {
  public:
    // Checks the record's length and checksum; throws StoreDamaged.
    explicit BlockRecord(std::string bytes);

    std::size_t size() const { return count_; }
    const SeriesSummary& summary(std::size_t series) const { return summary_[series]; }
    const std::vector<std::int64_t>& times() const { return times_; }
    // The values of one series, in reading order; nothing where a reading lacks it.
    std::vector<std::optional<std::int64_t>> series(std::size_t series) const;
    // The whole reading at that place in the block.
    StoredReading reading(std::size_t index) const;

  private:
    std::string bytes_;
    std::size_t count_ = 0;
    BlockSummary summary_;
    std::vector<std::int64_t> times_;
    std::vector<int> offsets_;
    std::vector<char> wirings_;
    std::array<std::uint32_t, seriesCount> seriesAt_{};
};

// The length a record declares in its first four bytes, header included.
std::size_t recordLength(std::string_view header);
inline constexpr std::size_t recordHeaderBytes = 8;

}  // namespace kelvaro
