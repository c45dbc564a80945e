#include "store/readings_store.h"

#include <algorithm>
#include <stdexcept>

namespace kelvaro {

namespace {

constexpr std::size_t levelFactor = 8;
// Records kept decoded in memory: enough for the boundaries of a chart's columns.
constexpr std::size_t recentBytes = 8 << 20;

}  // namespace

ReadingsStore::ReadingsStore(const std::filesystem::path& file) : file_(NewFile::create(file)) {
    reader_.open(file, std::ios::binary);
    if (!reader_) {
        throw FileError("the readings store " + file.string() + " cannot be read back");
    }
}

void ReadingsStore::append(const StoredReading& reading) {
    if (notKept_) {
        throw FileError(*notKept_);
    }
    const bool goesBack = count_ > 0 && reading.time < newestTime_;
    // A block never mixes two runs of times, so that each run is searched by time.
    if (goesBack && pending_.size() > 0) {
        writePending();
    }
    if (count_ == 0 || goesBack) {
        runs_.push_back({blocks_.size(), blocks_.size()});
    }
    pending_.add(reading);
    pendingRecord_.reset();
    firstTime_ = count_ == 0 ? reading.time : std::min(firstTime_, reading.time);
    lastTime_ = count_ == 0 ? reading.time : std::max(lastTime_, reading.time);
    newestTime_ = reading.time;
    ++count_;
    for (std::size_t series = 0; series < seriesCount; ++series) {
        held_[series] = held_[series] || reading.values[series].has_value();
    }
    if (pending_.full()) {
        writePending();
    }
}

void ReadingsStore::writePending() {
    const std::string bytes = pending_.encode();
    try {
        file_.append(bytes);
    } catch (const FileError& e) {
        notKept_ = e.what();
        throw;
    }
    blocks_.push_back({file_.size() - bytes.size(), static_cast<std::uint32_t>(bytes.size()),
                       count_ - pending_.size(), pending_.firstTime(), pending_.lastTime()});
    runs_.back().endBlock = blocks_.size();
    blockSummaries_.push_back(pending_.summary());
    verified_.push_back(true);  // written by this process: read back as it was
    addToLevels(pending_.summary());
    pending_ = ReadingBlock();
    pendingRecord_.reset();
}

// Level k sums 8^(k+1) blocks: a block written completes the level-0 summary of every 8th
// block, which completes the level-1 summary of every 64th, and so on.
void ReadingsStore::addToLevels(const BlockSummary& summary) {
    BlockSummary carried = summary;
    std::size_t written = blocks_.size();
    for (std::size_t level = 0;; ++level) {
        if (partial_.size() <= level) {
            partial_.emplace_back();
            levels_.emplace_back();
        }
        for (std::size_t series = 0; series < seriesCount; ++series) {
            partial_[level][series].merge(carried[series]);
        }
        if (written % levelFactor != 0) {
            return;
        }
        carried = partial_[level];
        levels_[level].push_back(carried);
        partial_[level] = BlockSummary();
        written /= levelFactor;
    }
}

std::size_t ReadingsStore::blockCount() const {
    return blocks_.size() + (pending_.size() > 0 ? 1 : 0);
}

const BlockRecord& ReadingsStore::record(std::size_t block) const {
    if (block == blocks_.size()) {
        if (!pendingRecord_) {
            pendingRecord_.emplace(pending_.encode(), false);
        }
        return *pendingRecord_;
    }
    if (const auto found = recentByBlock_.find(block); found != recentByBlock_.end()) {
        recent_.splice(recent_.begin(), recent_, found->second);
        return found->second->second;
    }
    const Block& where = blocks_[block];
    std::string bytes(where.bytes, '\0');
    reader_.clear();
    reader_.seekg(static_cast<std::streamoff>(where.offset));
    if (!reader_.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        throw StoreDamaged("a readings record cannot be read back from the store's file");
    }
    recent_.emplace_front(block, BlockRecord(std::move(bytes), !verified_[block]));
    verified_[block] = true;
    recentByBlock_[block] = recent_.begin();
    recentBytes_ += recent_.front().second.bytes();
    while (recentBytes_ > recentBytes && recent_.size() > 1) {
        recentBytes_ -= recent_.back().second.bytes();
        recentByBlock_.erase(recent_.back().first);
        recent_.pop_back();
    }
    return recent_.front().second;
}

StoredReading ReadingsStore::at(std::uint64_t index) const {
    const auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), index,
        [](std::uint64_t wanted, const Block& block) { return wanted < block.firstIndex; });
    const std::size_t block = index >= count_ - pending_.size()
                                  ? blocks_.size()
                                  : static_cast<std::size_t>(after - blocks_.begin()) - 1;
    const std::uint64_t first =
        block == blocks_.size() ? count_ - pending_.size() : blocks_[block].firstIndex;
    return record(block).reading(static_cast<std::size_t>(index - first));
}

const SeriesSummary& ReadingsStore::blockSummary(std::size_t block, std::size_t series) const {
    return block < blocks_.size() ? blockSummaries_[block][series] : pending_.summary()[series];
}

ReadingsStore::Place ReadingsStore::firstAtOrAfter(const Run& run, std::int64_t t) const {
    // The run's blocks, the block being filled included when it belongs to the run.
    const std::size_t end =
        run.endBlock == blocks_.size() && pending_.size() > 0 && &run == &runs_.back()
            ? blocks_.size() + 1
            : run.endBlock;
    std::size_t low = run.firstBlock;
    std::size_t high = end;
    // The first block whose last time is at or after t.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::int64_t last =
            middle == blocks_.size() ? pending_.lastTime() : blocks_[middle].lastTime;
        if (last < t) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == end) {
        return {end, 0};
    }
    const std::vector<std::int64_t>& times = record(low).times();
    const auto found = std::lower_bound(times.begin(), times.end(), t);
    return {low, static_cast<std::size_t>(found - times.begin())};
}

void ReadingsStore::reduceWholeBlocks(std::size_t series, std::size_t first, std::size_t end,
                                      SeriesSummary& into) const {
    std::size_t block = first;
    while (block < end) {
        bool used = false;
        std::size_t size = 1;
        for (std::size_t level = 0; level < levels_.size(); ++level) {
            size *= levelFactor;
        }
        for (std::size_t level = levels_.size(); level-- > 0; size /= levelFactor) {
            if (block % size == 0 && block + size <= end && block / size < levels_[level].size()) {
                into.merge(levels_[level][block / size][series]);
                block += size;
                used = true;
                break;
            }
        }
        if (!used) {
            into.merge(blockSummary(block, series));
            ++block;
        }
    }
}

// The readings from one place to another, of one series: whole blocks from the summaries, whole
// chunks from their records, and the values of the chunks where the span starts or ends, kept
// in memo since the next column starts where this one ends.
void ReadingsStore::reduce(std::size_t series, Place from, Place to, ChunkMemo& memo,
                           SeriesSummary& into) const {
    const auto partOf = [&](std::size_t block, std::size_t begin, std::size_t end) {
        if (begin >= end) {
            return;
        }
        const BlockRecord& part = record(block);
        if (begin == 0 && end == part.size()) {
            into.merge(blockSummary(block, series));
            return;
        }
        for (std::size_t chunk = begin / chunkReadings; chunk * chunkReadings < end; ++chunk) {
            const std::size_t first = chunk * chunkReadings;
            const std::size_t last = first + part.chunkSize(chunk);
            if (begin <= first && last <= end) {
                part.addChunk(series, chunk, into);
                continue;
            }
            if (memo.block != block || memo.chunk != chunk || memo.series != series) {
                part.chunkValues(series, chunk, memo.values);
                memo = {block, chunk, series, memo.values};
            }
            for (std::size_t i = std::max(begin, first); i < std::min(end, last); ++i) {
                if (const auto& value = memo.values[i - first]) {
                    into.add(*value);
                }
            }
        }
    };
    if (from.block == to.block) {
        partOf(from.block, from.offset, to.offset);
        return;
    }
    partOf(from.block, from.offset, record(from.block).size());
    reduceWholeBlocks(series, from.block + 1, to.block, into);
    if (to.block < blockCount()) {
        partOf(to.block, 0, to.offset);
    }
}

std::vector<std::vector<ColumnCell>> ReadingsStore::columns(const std::vector<std::size_t>& series,
                                                            std::int64_t from, std::int64_t to,
                                                            std::size_t width) const {
    if (to <= from || width == 0) {
        throw std::invalid_argument("a span of readings needs an end after its start and a width");
    }
    std::vector<std::vector<SeriesSummary>> reduced(series.size(),
                                                    std::vector<SeriesSummary>(width));
    const std::int64_t span = to - from;
    const auto n = static_cast<std::int64_t>(width);
    std::vector<Place> places(width + 1);
    for (const Run& run : runs_) {
        // Column k starts at the first whole second t with (t - from) * n >= k * span.
        for (std::size_t k = 0; k <= width; ++k) {
            const auto boundary = from + (static_cast<std::int64_t>(k) * span + n - 1) / n;
            places[k] = firstAtOrAfter(run, boundary);
        }
        // Column by column, so that each record is read from the disk once.
        std::vector<ChunkMemo> memos(series.size());
        for (std::size_t k = 0; k < width; ++k) {
            if (places[k] == places[k + 1]) {
                continue;
            }
            for (std::size_t s = 0; s < series.size(); ++s) {
                reduce(series[s], places[k], places[k + 1], memos[s], reduced[s][k]);
            }
        }
    }
    std::vector<std::vector<ColumnCell>> cells(series.size(), std::vector<ColumnCell>(width));
    for (std::size_t s = 0; s < series.size(); ++s) {
        for (std::size_t k = 0; k < width; ++k) {
            if (reduced[s][k].count > 0) {
                cells[s][k] = reduced[s][k];
            }
        }
    }
    return cells;
}

ColumnCell ReadingsStore::span(std::size_t series, std::int64_t from, std::int64_t to) const {
    return columns({series}, from, to, 1).front().front();
}

}  // namespace kelvaro
