// The readings of a run over time, on disk beside its journal: every frame's readings, in blocks
// of 256 written as four records of 64, with summaries (minimum, maximum, sum and count of each
// series) of each block and of runs of 8, 64, 512... blocks, so that any span, from seconds to a
// month, is reduced to the columns of a chart exactly from a bounded amount of data: summaries
// held in memory for the whole blocks of a column, and one record read at each of its ends.
// Memory holds the block being filled, the index and the block summaries (about 4.7 bytes a
// reading) and 8 MB of recent records.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/new_file.h"
#include "files/record_reader.h"
#include "store/compact_summaries.h"
#include "store/reading_block.h"

namespace kelvaro {

// One column of a chart: its readings reduced; nothing when no reading of the series falls in it.
using ChartCell = std::optional<SeriesSummary>;

struct TimeRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool operator==(const TimeRange&) const = default;
};

class ReadingsStore {
  public:
    // Makes the store's file, which must not exist yet (the file layer: never replaced, never
    // through a link). Throws FileError.
    explicit ReadingsStore(const std::filesystem::path& file);
    ReadingsStore(const ReadingsStore&) = delete;
    ReadingsStore& operator=(const ReadingsStore&) = delete;

    // Keeps a reading. Readings whose time goes back from the one before are kept in their
    // order; the spans that hold them take them by their own time. Throws FileError when a
    // block cannot be written (a full disk): the store then keeps what it had and refuses every
    // later reading with the same reason, so that it never shows a span with readings missing.
    void append(const StoredReading& reading);
    // Why the store stopped taking readings, if it did.
    const std::optional<std::string>& notKept() const { return notKept_; }

    std::uint64_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The earliest and the latest time held; only for a store that is not empty.
    std::int64_t firstTime() const { return firstTime_; }
    std::int64_t lastTime() const { return lastTime_; }

    // The reading at that place, in the order kept. Throws StoreDamaged.
    StoredReading at(std::uint64_t index) const;
    // Its time only, which most records give without decoding a value.
    std::int64_t timeAt(std::uint64_t index) const;

    // The readings of times from..to (to excluded) split into width equal columns: column k
    // takes the times t with floor((t - from) * width / (to - from)) == k. For each series
    // asked, its cells. Throws std::invalid_argument unless to > from and width > 0, and
    // StoreDamaged.
    // When readingTimes is given, it gets for each column the times of its earliest and its
    // latest reading of any series, or nothing for a column without readings.
    std::vector<std::vector<ChartCell>> columns(
        const std::vector<std::size_t>& series, std::int64_t from, std::int64_t to,
        std::size_t width, std::vector<std::optional<TimeRange>>* readingTimes = nullptr) const;

    // The same into cells, whose room is used again: a chart redrawn every second then touches
    // no fresh memory.
    void columnsInto(const std::vector<std::size_t>& series, std::int64_t from, std::int64_t to,
                     std::size_t width, std::vector<std::vector<ChartCell>>& cells,
                     std::vector<std::optional<TimeRange>>* readingTimes = nullptr) const;

    // Everything of one series over that span of times (to excluded).
    ChartCell span(std::size_t series, std::int64_t from, std::int64_t to) const;

    // The earliest and the latest reading of the span by time (of readings that share a time,
    // the one kept first, and the one kept last); nothing when the span holds none.
    std::optional<StoredReading> firstIn(std::int64_t from, std::int64_t to) const;
    std::optional<StoredReading> lastIn(std::int64_t from, std::int64_t to) const;
    // Where the readings of times from..to (to excluded) lie, in the order kept: a range of
    // indices [first, end) for each stretch of readings whose times never go back.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> indicesIn(std::int64_t from,
                                                                   std::int64_t to) const;
    // The earliest time in the span at which the series reaches value, its minimum or its
    // maximum over the span; nothing when it never does.
    std::optional<std::int64_t> firstTimeOf(std::size_t series, std::int64_t value,
                                            std::int64_t from, std::int64_t to) const;

    // Hands visit(time, value, wiring) each value of the series in the order kept, but for the
    // blocks and chunks whose values all lie within low..high: for each of those, quiet()
    // instead. Those without a value of the series are passed over.
    void scanOutside(std::size_t series, std::int64_t low, std::int64_t high,
                     const std::function<void(std::int64_t, std::int64_t, char)>& visit,
                     const std::function<void()>& quiet) const;

    // The bytes the store's file holds.
    std::uint64_t bytesOnDisk() const { return file_.size(); }

  private:
    struct Chunk {
        std::uint64_t offset = 0;  // in the file
        std::uint32_t bytes = 0;
        std::uint32_t block = 0;
        std::uint64_t firstIndex = 0;
        std::int64_t lastTime = 0;
        // A reading a second from lastTime back, as a steady device sends them: the place of a
        // time is known without reading the record.
        bool everySecond = false;
    };
    // Chunks whose times never go back: searched by time.
    struct Run {
        std::size_t firstChunk = 0;
        std::size_t endChunk = 0;  // excluded; the block being filled is counted apart
    };
    struct Place {
        std::size_t chunk = 0;
        std::size_t offset = 0;  // within the chunk
        bool operator==(const Place&) const = default;
    };
    // Records by chunk, in the order of their chunks.
    using HeldRecords = std::vector<std::pair<std::size_t, std::shared_ptr<const ChunkRecord>>>;
    // The records one reader asked for last, held while it reads them, and those read for the
    // view it reduces.
    struct RecordCursor {
        std::array<std::pair<std::size_t, std::shared_ptr<const ChunkRecord>>, 4> held{};
        std::size_t next = 0;
        const HeldRecords* view = nullptr;
    };
    // The chunk of a series decoded last.
    struct ChunkMemo {
        std::size_t chunk = static_cast<std::size_t>(-1);
        std::size_t series = 0;
        ChunkSeries decoded{};
    };

    void writePending();
    std::uint64_t indexOf(Place place) const;
    Place placeOf(std::uint64_t index) const;
    void addReadingTimes(const std::vector<Place>& places,
                         std::vector<std::optional<TimeRange>>& times) const;
    std::int64_t timeAt(Place place) const;
    std::optional<std::uint64_t> firstIndexIn(std::int64_t from, std::int64_t to) const;
    std::optional<std::uint64_t> lastIndexIn(std::int64_t from, std::int64_t to) const;
    void addToLevels(const BlockSummary& summary);
    // Written chunks, and those of the block being filled after them.
    std::size_t chunkCount() const;
    std::size_t blockOf(std::size_t chunk) const;
    std::int64_t lastTimeOf(std::size_t chunk) const;
    std::shared_ptr<const ChunkRecord> sharedRecord(std::size_t chunk) const;
    // With recordsMutex_ held: the cache's record of a chunk, or null; a record read kept.
    std::shared_ptr<const ChunkRecord> cachedRecord(std::size_t chunk) const;
    std::shared_ptr<const ChunkRecord> remember(std::size_t chunk,
                                                std::shared_ptr<const ChunkRecord> read) const;
    // The records of written chunks, in increasing order.
    HeldRecords heldRecords(const std::vector<std::size_t>& chunks) const;
    std::vector<std::size_t> recordsRead(const std::vector<Place>& places) const;
    const ChunkRecord& record(std::size_t chunk, RecordCursor& cursor) const;
    const ChunkRecord& record(std::size_t chunk) const;
    SeriesSummary blockSummary(std::size_t block, std::size_t series) const;
    // The first place in the run whose time is at or after t.
    Place firstAtOrAfter(const Run& run, bool holdsPending, std::int64_t t) const;
    void reduce(std::size_t series, Place from, Place to, RecordCursor& cursor, ChunkMemo& memo,
                SeriesSummary& into) const;
    void reduceWholeBlocks(std::size_t series, std::size_t first, std::size_t end,
                           SeriesSummary& into) const;

    NewFile file_;
    RecordReader reader_;
    std::optional<std::string> notKept_;
    std::vector<Chunk> chunks_;        // written
    CompactSummaries blockSummaries_;  // of the written blocks
    std::vector<std::size_t> blockFirstChunk_;
    mutable std::vector<bool> verified_;  // whose checksum was checked: once is enough
    std::vector<Run> runs_;
    ReadingBlock pending_;
    mutable std::vector<std::shared_ptr<const ChunkRecord>> pendingRecords_;  // made when read
    std::uint64_t count_ = 0;
    std::int64_t firstTime_ = 0;
    std::int64_t lastTime_ = 0;
    std::int64_t newestTime_ = 0;  // of the reading kept last
    // levels_[k][i]: the blocks from i * 8^(k+1) to (i + 1) * 8^(k+1); partial_[k]: the one
    // being filled.
    std::vector<std::vector<BlockSummary>> levels_;
    std::vector<BlockSummary> partial_;
    // Records read lately, the newest first; the readers of a chart's columns share them.
    mutable std::mutex recordsMutex_;
    mutable std::list<std::pair<std::size_t, std::shared_ptr<const ChunkRecord>>> recent_;
    mutable std::unordered_map<std::size_t, decltype(recent_)::iterator> recentByChunk_;
    mutable std::size_t recentBytes_ = 0;
    // The records asked for last outside a chart's columns.
    mutable RecordCursor cursor_;
};

}  // namespace kelvaro
