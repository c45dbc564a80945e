#include "store/readings_store.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>

namespace kelvaro {

namespace {

constexpr std::size_t levelFactor = 8;
// Records kept decoded in memory: the ends of a chart's columns.
constexpr std::size_t recentBytes = 8 << 20;
// From so many columns on, a chart's columns are reduced on two threads.
constexpr std::size_t parallelColumns = 256;

RecordReader readerOf(const std::filesystem::path& file) {
    try {
        return RecordReader(file);
    } catch (const FileError&) {
        throw FileError("the readings store " + file.string() + " cannot be read back");
    }
}

}  // namespace

ReadingsStore::ReadingsStore(const std::filesystem::path& file)
    : file_(NewFile::create(file)), reader_(readerOf(file)) {}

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
        runs_.push_back({chunks_.size(), chunks_.size()});
    }
    pending_.add(reading);
    pendingRecords_.clear();
    firstTime_ = count_ == 0 ? reading.time : std::min(firstTime_, reading.time);
    lastTime_ = count_ == 0 ? reading.time : std::max(lastTime_, reading.time);
    newestTime_ = reading.time;
    ++count_;
    if (pending_.full()) {
        writePending();
    }
}

void ReadingsStore::writePending() {
    const std::vector<std::string> records = pending_.encode();
    std::string bytes;
    for (const std::string& record : records) {
        bytes += record;
    }
    try {
        file_.append(bytes);  // the block whole, or nothing of it
    } catch (const FileError& e) {
        notKept_ = e.what();
        throw;
    }
    std::uint64_t offset = file_.size() - bytes.size();
    std::uint64_t index = count_ - pending_.size();
    const auto block = static_cast<std::uint32_t>(blockSummaries_.size());
    for (const std::string& record : records) {
        const ChunkRecord written(record, false);
        const auto& times = written.times();
        const bool everySecond =
            times.back() - times.front() == static_cast<std::int64_t>(times.size()) - 1 &&
            std::adjacent_find(times.begin(), times.end(), [](std::int64_t a, std::int64_t b) {
                return b != a + 1;
            }) == times.end();
        chunks_.push_back({offset, static_cast<std::uint32_t>(record.size()), block, index,
                           times.back(), everySecond});
        verified_.push_back(true);  // written by this process: read back as it was
        offset += record.size();
        index += written.size();
    }
    runs_.back().endChunk = chunks_.size();
    blockFirstChunk_.push_back(chunks_.size() - records.size());
    blockSummaries_.push_back(pending_.summary());
    addToLevels(pending_.summary());
    pending_ = ReadingBlock();
    pendingRecords_.clear();
}

// Level k sums 8^(k+1) blocks: a block written completes the level-0 summary of every 8th
// block, which completes the level-1 summary of every 64th, and so on.
void ReadingsStore::addToLevels(const BlockSummary& summary) {
    BlockSummary carried = summary;
    std::size_t written = blockSummaries_.size();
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

std::size_t ReadingsStore::chunkCount() const {
    return chunks_.size() + (pending_.size() + chunkReadings - 1) / chunkReadings;
}

std::size_t ReadingsStore::blockOf(std::size_t chunk) const {
    return chunk < chunks_.size() ? chunks_[chunk].block : blockSummaries_.size();
}

std::int64_t ReadingsStore::lastTimeOf(std::size_t chunk) const {
    return chunk < chunks_.size() ? chunks_[chunk].lastTime : record(chunk).times().back();
}

// Shared by the readers of a chart's columns: the cache one at a time, the file by both at once,
// so that two readers read and decode together; each record is held by those reading it even
// once the cache lets it go.
std::shared_ptr<const ChunkRecord> ReadingsStore::sharedRecord(std::size_t chunk) const {
    bool verify = false;
    {
        const std::lock_guard<std::mutex> lock(recordsMutex_);
        if (chunk >= chunks_.size()) {
            if (pendingRecords_.empty()) {
                for (std::string& bytes : pending_.encode()) {
                    pendingRecords_.push_back(
                        std::make_shared<const ChunkRecord>(std::move(bytes), false));
                }
            }
            return pendingRecords_[chunk - chunks_.size()];
        }
        if (const auto found = recentByChunk_.find(chunk); found != recentByChunk_.end()) {
            recent_.splice(recent_.begin(), recent_, found->second);
            return found->second->second;
        }
        verify = !verified_[chunk];
    }
    const Chunk& where = chunks_[chunk];
    std::string bytes(where.bytes, '\0');
    if (!reader_.read(where.offset, bytes)) {
        throw StoreDamaged("a readings record cannot be read back from the store's file");
    }
    auto read = std::make_shared<const ChunkRecord>(std::move(bytes), verify);
    const std::lock_guard<std::mutex> lock(recordsMutex_);
    verified_[chunk] = true;
    if (const auto found = recentByChunk_.find(chunk); found != recentByChunk_.end()) {
        return found->second->second;  // the other reader was quicker
    }
    recent_.emplace_front(chunk, std::move(read));
    recentByChunk_[chunk] = recent_.begin();
    recentBytes_ += recent_.front().second->bytes();
    while (recentBytes_ > recentBytes && recent_.size() > 1) {
        recentBytes_ -= recent_.back().second->bytes();
        recentByChunk_.erase(recent_.back().first);
        recent_.pop_back();
    }
    return recent_.front().second;
}

// A column asks for the records at its two ends again and again, series after series. The
// records of the block being filled change with every reading: never held.
const ChunkRecord& ReadingsStore::record(std::size_t chunk, RecordCursor& cursor) const {
    if (chunk >= chunks_.size()) {
        const std::shared_ptr<const ChunkRecord> pending = sharedRecord(chunk);
        return *pending;  // pendingRecords_ holds it until the next reading
    }
    for (const auto& [cached, held] : cursor.held) {
        if (cached == chunk && held != nullptr) {
            return *held;
        }
    }
    auto& slot = cursor.held[cursor.next];
    cursor.next = (cursor.next + 1) % cursor.held.size();
    slot = {chunk, sharedRecord(chunk)};
    return *slot.second;
}

const ChunkRecord& ReadingsStore::record(std::size_t chunk) const {
    return record(chunk, cursor_);
}

SeriesSummary ReadingsStore::blockSummary(std::size_t block, std::size_t series) const {
    return block < blockSummaries_.size() ? blockSummaries_.at(block, series)
                                          : pending_.summary()[series];
}

ReadingsStore::Place ReadingsStore::placeOf(std::uint64_t index) const {
    if (index >= count_) {
        throw std::out_of_range("no reading " + std::to_string(index) + " in the store");
    }
    const std::uint64_t pendingFirst = count_ - pending_.size();
    if (index >= pendingFirst) {
        const std::uint64_t within = index - pendingFirst;
        return {chunks_.size() + static_cast<std::size_t>(within / chunkReadings),
                static_cast<std::size_t>(within % chunkReadings)};
    }
    const auto after = std::upper_bound(
        chunks_.begin(), chunks_.end(), index,
        [](std::uint64_t wanted, const Chunk& chunk) { return wanted < chunk.firstIndex; });
    const auto chunk = static_cast<std::size_t>(after - chunks_.begin()) - 1;
    return {chunk, static_cast<std::size_t>(index - chunks_[chunk].firstIndex)};
}

StoredReading ReadingsStore::at(std::uint64_t index) const {
    const Place place = placeOf(index);
    return record(place.chunk).reading(place.offset);
}

std::int64_t ReadingsStore::timeAt(std::uint64_t index) const {
    return timeAt(placeOf(index));
}

std::int64_t ReadingsStore::timeAt(Place place) const {
    if (place.chunk < chunks_.size() && chunks_[place.chunk].everySecond) {
        const Chunk& chunk = chunks_[place.chunk];
        const auto last = static_cast<std::int64_t>((place.chunk + 1 < chunks_.size()
                                                         ? chunks_[place.chunk + 1].firstIndex
                                                         : count_ - pending_.size()) -
                                                    chunk.firstIndex - 1);
        return chunk.lastTime - last + static_cast<std::int64_t>(place.offset);
    }
    return record(place.chunk).times()[place.offset];
}

ReadingsStore::Place ReadingsStore::firstAtOrAfter(const Run& run, bool holdsPending,
                                                   std::int64_t t) const {
    const std::size_t end = holdsPending ? chunkCount() : run.endChunk;
    std::size_t low = run.firstChunk;
    std::size_t high = end;
    while (low < high) {  // the first chunk whose last time is at or after t
        const std::size_t middle = low + (high - low) / 2;
        if (lastTimeOf(middle) < t) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == end) {
        return {end, 0};
    }
    if (low < chunks_.size() && chunks_[low].everySecond) {
        const std::int64_t first = timeAt(Place{low, 0});
        return {low, static_cast<std::size_t>(std::max<std::int64_t>(0, t - first))};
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

// The readings of one series from one place to another: the records where the span starts and
// ends, with their summaries of the rest of their blocks, and the summaries of the whole blocks
// between. A record's values decoded at a column's end are kept in memo for the next column.
void ReadingsStore::reduce(std::size_t series, Place from, Place to, RecordCursor& cursor,
                           ChunkMemo& memo, SeriesSummary& into) const {
    const auto record = [&](std::size_t chunk) -> const ChunkRecord& {
        return this->record(chunk, cursor);
    };
    const auto partOf = [&](std::size_t chunk, std::size_t begin, std::size_t end) {
        if (begin >= end) {
            return;
        }
        const ChunkRecord& part = record(chunk);
        if (begin == 0 && end == part.size()) {
            into.merge(part.summary(series, ChunkPart::itself));
            return;
        }
        if (memo.chunk != chunk || memo.series != series) {
            part.values(series, memo.values);
            memo.chunk = chunk;
            memo.series = series;
        }
        for (std::size_t i = begin; i < end; ++i) {
            if (const auto& value = memo.values[i]) {
                into.add(*value);
            }
        }
    };
    if (from.chunk == to.chunk) {
        partOf(from.chunk, from.offset, to.offset);
        return;
    }
    const bool toExists = to.chunk < chunkCount();
    const std::size_t fromBlock = blockOf(from.chunk);
    const std::size_t toBlock = toExists ? blockOf(to.chunk) : blockSummaries_.size() + 1;
    partOf(from.chunk, from.offset, record(from.chunk).size());
    if (fromBlock == toBlock) {
        for (std::size_t chunk = from.chunk + 1; chunk < to.chunk; ++chunk) {
            into.merge(record(chunk).summary(series, ChunkPart::itself));
        }
    } else {
        into.merge(record(from.chunk).summary(series, ChunkPart::after));
        reduceWholeBlocks(series, fromBlock + 1, toBlock, into);
        if (toExists) {
            into.merge(record(to.chunk).summary(series, ChunkPart::before));
        }
    }
    if (toExists) {
        partOf(to.chunk, 0, to.offset);
    }
}

std::vector<std::vector<ChartCell>> ReadingsStore::columns(
    const std::vector<std::size_t>& series, std::int64_t from, std::int64_t to, std::size_t width,
    std::vector<std::optional<TimeRange>>* readingTimes) const {
    if (to <= from || width == 0) {
        throw std::invalid_argument("a span of readings needs an end after its start and a width");
    }
    std::vector<std::vector<SeriesSummary>> reduced(series.size(),
                                                    std::vector<SeriesSummary>(width));
    const std::int64_t span = to - from;
    const auto n = static_cast<std::int64_t>(width);
    std::vector<Place> places(width + 1);
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        const Run& run = runs_[r];
        const bool holdsPending = r + 1 == runs_.size() && pending_.size() > 0;
        // Column k starts at the first whole second t with (t - from) * n >= k * span.
        for (std::size_t k = 0; k <= width; ++k) {
            const auto boundary = from + (static_cast<std::int64_t>(k) * span + n - 1) / n;
            places[k] = firstAtOrAfter(run, holdsPending, boundary);
        }
        if (readingTimes != nullptr) {
            readingTimes->resize(width);
            addReadingTimes(places, *readingTimes);
        }
        // Column by column, so that each record is read from the disk once; the two halves of
        // the columns on two threads when there are enough of them.
        const auto reduceColumns = [&](std::size_t first, std::size_t end) {
            RecordCursor cursor;
            std::vector<ChunkMemo> memos(series.size());
            for (std::size_t k = first; k < end; ++k) {
                if (places[k] == places[k + 1]) {
                    continue;
                }
                for (std::size_t s = 0; s < series.size(); ++s) {
                    reduce(series[s], places[k], places[k + 1], cursor, memos[s], reduced[s][k]);
                }
            }
        };
        if (width < parallelColumns || std::thread::hardware_concurrency() < 2) {
            reduceColumns(0, width);
            continue;
        }
        std::exception_ptr failed;
        std::thread second([&] {
            try {
                reduceColumns(width / 2, width);
            } catch (...) {
                failed = std::current_exception();
            }
        });
        try {
            reduceColumns(0, width / 2);
        } catch (...) {
            second.join();
            throw;
        }
        second.join();
        if (failed) {
            std::rethrow_exception(failed);
        }
    }
    std::vector<std::vector<ChartCell>> cells(series.size(), std::vector<ChartCell>(width));
    for (std::size_t s = 0; s < series.size(); ++s) {
        for (std::size_t k = 0; k < width; ++k) {
            if (reduced[s][k].count > 0) {
                cells[s][k] = reduced[s][k];
            }
        }
    }
    return cells;
}

// The run's readings of each column, from the column's first place to the next column's: the
// earliest is at the first, the latest just before the next.
void ReadingsStore::addReadingTimes(const std::vector<Place>& places,
                                    std::vector<std::optional<TimeRange>>& times) const {
    for (std::size_t k = 0; k + 1 < places.size(); ++k) {
        if (places[k] == places[k + 1]) {
            continue;
        }
        const std::int64_t first = timeAt(places[k]);
        const std::int64_t last = timeAt(indexOf(places[k + 1]) - 1);
        if (!times[k]) {
            times[k] = TimeRange{first, last};
        } else {
            times[k]->first = std::min(times[k]->first, first);
            times[k]->last = std::max(times[k]->last, last);
        }
    }
}

ChartCell ReadingsStore::span(std::size_t series, std::int64_t from, std::int64_t to) const {
    return columns({series}, from, to, 1).front().front();
}

void ReadingsStore::scanOutside(std::size_t series, std::int64_t low, std::int64_t high,
                                const std::function<void(std::int64_t, std::int64_t)>& visit,
                                const std::function<void()>& quiet) const {
    // A stretch without the value says nothing of it: neither a visit nor quiet.
    const auto within = [low, high](const SeriesSummary& summary) {
        return low <= summary.min && summary.max <= high;
    };
    ChunkRecord::Values values;
    const std::size_t blocks = blockSummaries_.size() + (pending_.size() > 0 ? 1 : 0);
    for (std::size_t block = 0; block < blocks; ++block) {
        const SeriesSummary whole = blockSummary(block, series);
        if (whole.count == 0 || within(whole)) {
            if (whole.count > 0) {
                quiet();
            }
            continue;
        }
        const std::size_t first =
            block < blockSummaries_.size() ? blockFirstChunk_[block] : chunks_.size();
        const std::size_t end = block + 1 < blockSummaries_.size() ? blockFirstChunk_[block + 1]
                                : block < blockSummaries_.size()   ? chunks_.size()
                                                                   : chunkCount();
        for (std::size_t chunk = first; chunk < end; ++chunk) {
            const ChunkRecord& part = record(chunk);
            const SeriesSummary own = part.summary(series, ChunkPart::itself);
            if (own.count == 0 || within(own)) {
                if (own.count > 0) {
                    quiet();
                }
                continue;
            }
            part.values(series, values);
            for (std::size_t i = 0; i < part.size(); ++i) {
                if (values[i]) {
                    visit(part.times()[i], *values[i]);
                }
            }
        }
    }
}

std::uint64_t ReadingsStore::indexOf(Place place) const {
    if (place.chunk >= chunkCount()) {
        return count_;  // past the last reading
    }
    if (place.chunk < chunks_.size()) {
        return chunks_[place.chunk].firstIndex + place.offset;
    }
    return count_ - pending_.size() + (place.chunk - chunks_.size()) * chunkReadings + place.offset;
}

// Each run's first reading at or after from, the earliest of them by time.
std::optional<std::uint64_t> ReadingsStore::firstIndexIn(std::int64_t from, std::int64_t to) const {
    std::optional<std::uint64_t> first;
    std::int64_t firstTime = 0;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        const bool holdsPending = r + 1 == runs_.size() && pending_.size() > 0;
        const Place place = firstAtOrAfter(runs_[r], holdsPending, from);
        const std::size_t end = holdsPending ? chunkCount() : runs_[r].endChunk;
        if (place.chunk == end) {
            continue;
        }
        const std::int64_t time = timeAt(place);
        if (time < to && (!first || time < firstTime)) {
            first = indexOf(place);
            firstTime = time;
        }
    }
    return first;
}

// Each run's last reading before to, the latest of them by time.
std::optional<std::uint64_t> ReadingsStore::lastIndexIn(std::int64_t from, std::int64_t to) const {
    std::optional<std::uint64_t> last;
    std::int64_t lastTime = 0;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        const bool holdsPending = r + 1 == runs_.size() && pending_.size() > 0;
        const Place after = firstAtOrAfter(runs_[r], holdsPending, to);
        const std::uint64_t runFirst = indexOf({runs_[r].firstChunk, 0});
        const std::uint64_t index = indexOf(after);
        if (index == runFirst) {
            continue;  // the run starts at or after the span's end
        }
        const std::int64_t time = timeAt(index - 1);
        if (time >= from && (!last || time >= lastTime)) {
            last = index - 1;
            lastTime = time;
        }
    }
    return last;
}

std::optional<StoredReading> ReadingsStore::firstIn(std::int64_t from, std::int64_t to) const {
    const auto index = firstIndexIn(from, to);
    return index ? std::optional(at(*index)) : std::nullopt;
}

std::optional<StoredReading> ReadingsStore::lastIn(std::int64_t from, std::int64_t to) const {
    const auto index = lastIndexIn(from, to);
    return index ? std::optional(at(*index)) : std::nullopt;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> ReadingsStore::indicesIn(
    std::int64_t from, std::int64_t to) const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        const bool holdsPending = r + 1 == runs_.size() && pending_.size() > 0;
        const std::uint64_t first = indexOf(firstAtOrAfter(runs_[r], holdsPending, from));
        const std::uint64_t end = indexOf(firstAtOrAfter(runs_[r], holdsPending, to));
        if (first < end) {
            ranges.emplace_back(first, end);
        }
    }
    return ranges;
}

// Narrowed down a span at a time: the first of 64 columns that holds the value, until a column
// is a second.
std::optional<std::int64_t> ReadingsStore::firstTimeOf(std::size_t series, std::int64_t value,
                                                       std::int64_t from, std::int64_t to) const {
    constexpr std::size_t parts = 64;
    while (to - from > 1) {
        const auto cells = columns({series}, from, to, parts).front();
        const auto holds = std::find_if(cells.begin(), cells.end(), [value](const ChartCell& cell) {
            return cell && cell->min <= value && value <= cell->max;
        });
        if (holds == cells.end()) {
            return std::nullopt;
        }
        const auto k = static_cast<std::int64_t>(holds - cells.begin());
        const std::int64_t span = to - from;
        const auto n = static_cast<std::int64_t>(parts);
        const std::int64_t start = from + (k * span + n - 1) / n;
        to = from + ((k + 1) * span + n - 1) / n;
        from = start;
    }
    const ChartCell last = span(series, from, to);
    return last && last->min <= value && value <= last->max ? std::optional(from) : std::nullopt;
}

}  // namespace kelvaro
