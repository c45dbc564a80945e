#include "store/readings_store.h"

#include <algorithm>
#include <exception>
#include <span>
#include <stdexcept>
#include <thread>

#include "text/utf8_path.h"

namespace kelvaro {

namespace {

constexpr std::size_t levelFactor = 8;
// Records kept decoded in memory: the ends of a chart's columns.
constexpr std::size_t recentBytes = 8 << 20;
// From so many columns that hold readings on, a chart's columns are reduced on two threads.
constexpr std::size_t parallelColumns = 256;
// Records lying at most so far apart in the file are read together, up to so many bytes a read.
constexpr std::uint64_t stretchGap = 16 << 10;
constexpr std::uint64_t stretchBytes = 256 << 10;

RecordReader readerOf(const std::filesystem::path& file) {
    try {
        return RecordReader(file);
    } catch (const FileError&) {
        throw FileError("the readings store " + utf8Of(file) + " cannot be read back");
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
        ChunkRecord::Times all;
        written.times(all);
        const std::span<const std::int64_t> times(all.data(), written.size());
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
    if (chunk < chunks_.size()) {
        return chunks_[chunk].lastTime;
    }
    const ChunkRecord& pending = record(chunk);
    return pending.time(pending.size() - 1);
}

namespace {

// Work over count items, its second half on a second thread when there are at least enough items
// and two cores; the first failure is thrown once both halves are done.
void inTwoHalves(std::size_t count, std::size_t enough,
                 const std::function<void(std::size_t, std::size_t)>& work) {
    if (count < enough || std::thread::hardware_concurrency() < 2) {
        work(0, count);
        return;
    }
    std::exception_ptr failed;
    std::thread second([&] {
        try {
            work(count / 2, count);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    try {
        work(0, count / 2);
    } catch (...) {
        second.join();
        throw;
    }
    second.join();
    if (failed) {
        std::rethrow_exception(failed);
    }
}

}  // namespace

// The cache is used by one reader at a time, the file by both at once.
std::shared_ptr<const ChunkRecord> ReadingsStore::cachedRecord(std::size_t chunk) const {
    const auto found = recentByChunk_.find(chunk);
    if (found == recentByChunk_.end()) {
        return nullptr;
    }
    recent_.splice(recent_.begin(), recent_, found->second);
    return found->second->second;
}

std::shared_ptr<const ChunkRecord> ReadingsStore::remember(
    std::size_t chunk, std::shared_ptr<const ChunkRecord> read) const {
    verified_[chunk] = true;
    if (auto held = cachedRecord(chunk)) {
        return held;  // another reader was quicker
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

std::shared_ptr<const ChunkRecord> ReadingsStore::sharedRecord(std::size_t chunk) const {
    if (chunk < chunks_.size()) {
        return heldRecords({chunk}).front().second;
    }
    const std::lock_guard<std::mutex> lock(recordsMutex_);
    if (pendingRecords_.empty()) {
        for (std::string& bytes : pending_.encode()) {
            pendingRecords_.push_back(std::make_shared<const ChunkRecord>(std::move(bytes), false));
        }
    }
    return pendingRecords_[chunk - chunks_.size()];
}

// The records at a chart's column ends: the cache looked up once for all, the others read with
// one read for each stretch of records lying close together in the file. They are read on the
// calling thread: records made on a short-lived thread would grow a memory arena of their own.
ReadingsStore::HeldRecords ReadingsStore::heldRecords(
    const std::vector<std::size_t>& chunks) const {
    HeldRecords held(chunks.size());
    std::vector<std::size_t> missing;  // places in chunks
    std::vector<bool> verify;
    {
        const std::lock_guard<std::mutex> lock(recordsMutex_);
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            held[i] = {chunks[i], cachedRecord(chunks[i])};
            if (held[i].second == nullptr) {
                missing.push_back(i);
                verify.push_back(!verified_[chunks[i]]);
            }
        }
    }
    // Stretches of the missing: [first, end) in missing.
    std::vector<std::pair<std::size_t, std::size_t>> stretches;
    for (std::size_t m = 0; m < missing.size(); ++m) {
        const Chunk& at = chunks_[chunks[missing[m]]];
        if (!stretches.empty()) {
            const Chunk& start = chunks_[chunks[missing[stretches.back().first]]];
            const Chunk& before = chunks_[chunks[missing[m - 1]]];
            if (at.offset - (before.offset + before.bytes) <= stretchGap &&
                at.offset + at.bytes - start.offset <= stretchBytes) {
                stretches.back().second = m + 1;
                continue;
            }
        }
        stretches.emplace_back(m, m + 1);
    }
    std::string bytes;
    for (const auto& [from, to] : stretches) {
        const Chunk& start = chunks_[chunks[missing[from]]];
        const Chunk& last = chunks_[chunks[missing[to - 1]]];
        bytes.assign(last.offset + last.bytes - start.offset, '\0');
        if (!reader_.read(start.offset, bytes)) {
            throw StoreDamaged("a readings record cannot be read back from the store's file");
        }
        for (std::size_t m = from; m < to; ++m) {
            const Chunk& where = chunks_[chunks[missing[m]]];
            held[missing[m]].second = std::make_shared<const ChunkRecord>(
                bytes.substr(where.offset - start.offset, where.bytes), verify[m]);
        }
    }
    const std::lock_guard<std::mutex> lock(recordsMutex_);
    for (const std::size_t i : missing) {
        held[i].second = remember(chunks[i], std::move(held[i].second));
    }
    return held;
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
    if (cursor.view != nullptr) {
        const auto found = std::lower_bound(
            cursor.view->begin(), cursor.view->end(), chunk,
            [](const auto& held, std::size_t wanted) { return held.first < wanted; });
        if (found != cursor.view->end() && found->first == chunk) {
            return *found->second;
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
    return record(place.chunk).time(place.offset);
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
    const ChunkRecord& part = record(low);
    ChunkRecord::Times times;
    part.times(times);
    const auto found = std::lower_bound(times.begin(), times.begin() + part.size(), t);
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
// between. The chunk decoded at a column's end is kept in memo for the next column, which starts
// there.
void ReadingsStore::reduce(std::size_t series, Place from, Place to, RecordCursor& cursor,
                           ChunkMemo& memo, SeriesSummary& into) const {
    const auto decoded = [&](std::size_t chunk) -> const ChunkSeries& {
        if (memo.chunk != chunk || memo.series != series) {
            record(chunk, cursor).decode(series, memo.decoded);
            memo.chunk = chunk;
            memo.series = series;
        }
        return memo.decoded;
    };
    if (from.chunk == to.chunk) {
        if (from.offset < to.offset) {
            decoded(from.chunk).addTo(into, from.offset, to.offset);
        }
        return;
    }
    const bool toExists = to.chunk < chunkCount();
    const std::size_t fromBlock = blockOf(from.chunk);
    const std::size_t toBlock = toExists ? blockOf(to.chunk) : blockSummaries_.size() + 1;
    const ChunkSeries& first = decoded(from.chunk);
    first.addTo(into, from.offset, first.count);
    if (fromBlock == toBlock) {
        for (std::size_t chunk = from.chunk + 1; chunk < to.chunk; ++chunk) {
            into.merge(record(chunk, cursor).summary(series, ChunkPart::itself));
        }
    } else {
        into.merge(first.summary(ChunkPart::after));
        reduceWholeBlocks(series, fromBlock + 1, toBlock, into);
    }
    if (toExists) {
        const ChunkSeries& last = decoded(to.chunk);
        if (fromBlock != toBlock) {
            into.merge(last.summary(ChunkPart::before));
        }
        last.addTo(into, 0, to.offset);
    }
}

std::vector<std::vector<ChartCell>> ReadingsStore::columns(
    const std::vector<std::size_t>& series, std::int64_t from, std::int64_t to, std::size_t width,
    std::vector<std::optional<TimeRange>>* readingTimes) const {
    std::vector<std::vector<ChartCell>> cells;
    columnsInto(series, from, to, width, cells, readingTimes);
    return cells;
}

void ReadingsStore::columnsInto(const std::vector<std::size_t>& series, std::int64_t from,
                                std::int64_t to, std::size_t width,
                                std::vector<std::vector<ChartCell>>& cells,
                                std::vector<std::optional<TimeRange>>* readingTimes) const {
    if (to <= from || width == 0) {
        throw std::invalid_argument("a span of readings needs an end after its start and a width");
    }
    cells.resize(series.size());
    for (std::vector<ChartCell>& column : cells) {
        column.assign(width, std::nullopt);
    }
    const std::int64_t span = to - from;
    const auto n = static_cast<std::int64_t>(width);
    std::vector<Place> places(width + 1);
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        const Run& run = runs_[r];
        const bool holdsPending = r + 1 == runs_.size() && pending_.size() > 0;
        // Column k starts at the first whole second t with (t - from) * n >= k * span. The place
        // found for a column is that of every later one whose start comes no later than the
        // reading there: wider than its readings, the chart searches once a reading, not once a
        // column.
        const std::size_t endChunk = holdsPending ? chunkCount() : run.endChunk;
        std::optional<std::int64_t> placedTime;
        for (std::size_t k = 0; k <= width; ++k) {
            const auto boundary = from + (static_cast<std::int64_t>(k) * span + n - 1) / n;
            if (k > 0 && (!placedTime || boundary <= *placedTime)) {
                places[k] = places[k - 1];
                continue;
            }
            places[k] = firstAtOrAfter(run, holdsPending, boundary);
            placedTime =
                places[k].chunk < endChunk ? std::optional(timeAt(places[k])) : std::nullopt;
        }
        const HeldRecords held = heldRecords(recordsRead(places));
        if (readingTimes != nullptr) {
            readingTimes->resize(width);
            addReadingTimes(places, *readingTimes);
        }
        // Column by column, so that each record is decoded once; the two halves of the columns on
        // two threads when there are enough of them that hold readings (a second thread costs
        // more than a young run's few readings).
        std::size_t busy = 0;
        for (std::size_t k = 0; k < width; ++k) {
            busy += places[k] == places[k + 1] ? 0 : 1;
        }
        inTwoHalves(width, busy >= parallelColumns ? parallelColumns : width + 1,
                    [&](std::size_t first, std::size_t end) {
                        RecordCursor cursor;
                        cursor.view = &held;
                        std::vector<ChunkMemo> memos(series.size());
                        for (std::size_t k = first; k < end; ++k) {
                            if (places[k] == places[k + 1]) {
                                continue;
                            }
                            for (std::size_t s = 0; s < series.size(); ++s) {
                                ChartCell& cell = cells[s][k];
                                SeriesSummary sum = cell.value_or(SeriesSummary{});
                                reduce(series[s], places[k], places[k + 1], cursor, memos[s], sum);
                                if (sum.count > 0) {
                                    cell = sum;
                                }
                            }
                        }
                    });
    }
}

// The written chunks whose records a reduction of the columns between those places reads: those
// that hold a column's end, and those that lie between two ends within a block, whose own
// summaries it takes.
std::vector<std::size_t> ReadingsStore::recordsRead(const std::vector<Place>& places) const {
    std::vector<std::size_t> read;
    const auto add = [&](std::size_t chunk) {
        if (chunk < chunks_.size() && (read.empty() || read.back() < chunk)) {
            read.push_back(chunk);
        }
    };
    for (std::size_t k = 0; k < places.size(); ++k) {
        add(places[k].chunk);
        if (k + 1 < places.size() && blockOf(places[k].chunk) == blockOf(places[k + 1].chunk)) {
            for (std::size_t chunk = places[k].chunk + 1; chunk < places[k + 1].chunk; ++chunk) {
                add(chunk);
            }
        }
    }
    return read;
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
                                const std::function<void(std::int64_t, std::int64_t, char)>& visit,
                                const std::function<void()>& quiet) const {
    // A stretch without the value says nothing of it: neither a visit nor quiet.
    const auto within = [low, high](const SeriesSummary& summary) {
        return low <= summary.min && summary.max <= high;
    };
    ChunkSeries values;
    ChunkRecord::Times times;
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
            part.decode(series, values);
            part.times(times);
            for (std::size_t i = 0; i < part.size(); ++i) {
                if (const auto value = values.at(i)) {
                    visit(times[i], *value, part.wiring(i));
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
