// The summaries of the written blocks as memory holds them: for each series a 32-bit minimum and
// maximum and a 16-bit count beside its 64-bit sum, 864 bytes a block of 256 readings instead of
// 1,536. A block with a value beyond 32 bits is kept whole beside them, so that every summary
// read back is exact.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "store/reading_block.h"

namespace kelvaro {

class CompactSummaries {
  public:
    void push_back(const BlockSummary& summary);
    std::size_t size() const { return blocks_.size(); }
    SeriesSummary at(std::size_t block, std::size_t series) const;

  private:
    struct Block {
        std::array<std::int64_t, seriesCount> sum;
        std::array<std::int32_t, seriesCount> min;
        std::array<std::int32_t, seriesCount> max;
        std::array<std::uint16_t, seriesCount> count;
    };
    static_assert(blockReadings <= UINT16_MAX);

    std::vector<Block> blocks_;
    std::unordered_map<std::size_t, BlockSummary> wide_;
};

}  // namespace kelvaro
