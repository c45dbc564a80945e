/*
 * Stores block summaries in narrow fields and keeps the full summary beside them for blocks that
 * do not fit. push_back decides which, and at looks among the full ones first.
 */
#include "store/compact_summaries.h"

#include <limits>

namespace kelvaro {

namespace {

bool fits(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

void CompactSummaries::push_back(const BlockSummary& summary) {
    Block block{};
    bool wide = false;
    for (std::size_t series = 0; series < seriesCount; ++series) {
        const SeriesSummary& one = summary[series];
        if (one.count == 0) {
            // The fields stay zero, and at reads a zero count as an empty summary.
            continue;
        }
        wide = wide || !fits(one.min) || !fits(one.max);
        block.sum[series] = one.sum;
        // This cast may cut a wide value, but at never reads the cut one.
        block.min[series] = static_cast<std::int32_t>(one.min);
        block.max[series] = static_cast<std::int32_t>(one.max);
        block.count[series] = static_cast<std::uint16_t>(one.count);
    }
    if (wide) {
        // The size before the push is the index this block is about to get.
        wide_.emplace(blocks_.size(), summary);
    }
    blocks_.push_back(block);
}

SeriesSummary CompactSummaries::at(std::size_t block, std::size_t series) const {
    if (!wide_.empty()) {
        if (const auto found = wide_.find(block); found != wide_.end()) {
            return found->second[series];
        }
    }
    const Block& kept = blocks_[block];
    if (kept.count[series] == 0) {
        return {};
    }
    return {kept.min[series], kept.max[series], kept.sum[series], kept.count[series]};
}

}  // namespace kelvaro
