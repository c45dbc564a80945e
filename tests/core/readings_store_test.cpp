// The readings store against a plain reduction of the same readings: every column of every span
// must hold exactly the minimum, maximum, sum and count of the readings whose time falls in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "files/file_error.h"
#include "frames.h"
#include "store/readings_store.h"
#include "temporary_folder.h"

namespace kelvaro {
namespace {

constexpr std::int64_t t0 = 1'765'900'000;  // 2025-12-16 15:46:40 UTC

// A reading whose values walk slowly, as a device's do, with a value missing now and then and
// the powers of the second line missing in delta wiring.
StoredReading walkingReading(std::mt19937& random, std::int64_t time, StoredReading before) {
    before.time = time;
    before.utcOffsetMinutes = 60;
    std::uniform_int_distribution<int> step(-30, 30);
    std::uniform_int_distribution<int> chance(0, 99);
    for (std::size_t series = 0; series < seriesCount; ++series) {
        const std::int64_t last = before.values[series].value_or(2300 + 10 * series);
        before.values[series] =
            chance(random) < 3 ? std::nullopt : std::optional(last + step(random));
    }
    before.wiring = chance(random) < 50 ? 'D' : 'S';
    if (before.wiring == 'D') {
        for (std::size_t column = 5; column <= 10; ++column) {
            before.values[seriesIndex({1, column})] = std::nullopt;
        }
    }
    return before;
}

std::vector<ChartCell> bruteColumns(const std::vector<StoredReading>& readings, std::size_t series,
                                    std::int64_t from, std::int64_t to, std::size_t width) {
    std::vector<ChartCell> cells(width);
    for (const StoredReading& reading : readings) {
        if (reading.time < from || reading.time >= to || !reading.values[series]) {
            continue;
        }
        const auto k = static_cast<std::size_t>((reading.time - from) *
                                                static_cast<std::int64_t>(width) / (to - from));
        if (!cells[k]) {
            cells[k] = SeriesSummary();
        }
        cells[k]->add(*reading.values[series]);
    }
    return cells;
}

struct Timeline {
    const char* name;
    // The time of reading i.
    std::function<std::int64_t(std::int64_t)> timeOf;
    std::int64_t count;
};

const Timeline timelines[] = {
    {"one reading", [](std::int64_t) { return t0; }, 1},
    {"a second apart", [](std::int64_t i) { return t0 + i; }, 3000},
    {"several in a second", [](std::int64_t i) { return t0 + i / 4; }, 2000},
    {"with gaps", [](std::int64_t i) { return t0 + i + (i / 500) * 3600; }, 2600},
    {"a clock set back", [](std::int64_t i) { return t0 + i - (i >= 700 ? 400 : 0); }, 1500},
    {"a month a minute apart", [](std::int64_t i) { return t0 + 60 * i; }, 43'200},
};

class ReadingsStoreTest : public testing::TestWithParam<Timeline> {};

TEST_P(ReadingsStoreTest, EveryColumnEqualsThePlainReduction) {
    const Timeline& timeline = GetParam();
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "run.readings");
    std::mt19937 random(7);
    std::vector<StoredReading> readings;
    StoredReading reading;
    for (std::int64_t i = 0; i < timeline.count; ++i) {
        reading = walkingReading(random, timeline.timeOf(i), reading);
        readings.push_back(reading);
        store.append(reading);
    }
    ASSERT_EQ(store.size(), readings.size());
    const std::int64_t first = store.firstTime();
    const std::int64_t end = store.lastTime() + 1;
    const std::int64_t whole = end - first;
    struct Span {
        std::int64_t from;
        std::int64_t to;
        std::size_t width;
    };
    const Span spans[] = {
        {first, end, 1},
        {first, end, 7},
        {first, end, 1280},
        {first - 100, end + 100, 333},
        {first + whole / 3, first + whole / 3 + 10, 10},
        {first + whole / 2, first + whole / 2 + 1, 3},
        {first + 17, first + whole - 17, 1000},
        {end, end + 50, 5},
    };
    const std::vector<std::size_t> series = {seriesIndex({0, 0}), seriesIndex({1, 5}),
                                             seriesIndex({3, 9})};
    // Cells used again from one span to the next, wider or narrower, hold the same as new ones.
    std::vector<std::vector<ChartCell>> reused;
    for (const Span& span : spans) {
        if (span.to <= span.from) {
            continue;  // a span too short for this timeline
        }
        std::vector<std::optional<TimeRange>> times;
        const auto cells = store.columns(series, span.from, span.to, span.width, &times);
        store.columnsInto(series, span.from, span.to, span.width, reused);
        EXPECT_EQ(reused, cells) << timeline.name;
        // Each column's earliest and latest reading, of any series.
        std::vector<std::optional<TimeRange>> walked(span.width);
        for (const StoredReading& kept : readings) {
            if (kept.time >= span.from && kept.time < span.to) {
                auto& range = walked[static_cast<std::size_t>(
                    (kept.time - span.from) * static_cast<std::int64_t>(span.width) /
                    (span.to - span.from))];
                range = range ? TimeRange{std::min(range->first, kept.time),
                                          std::max(range->last, kept.time)}
                              : TimeRange{kept.time, kept.time};
            }
        }
        EXPECT_EQ(times, walked) << timeline.name;
        for (std::size_t s = 0; s < series.size(); ++s) {
            EXPECT_EQ(cells[s], bruteColumns(readings, series[s], span.from, span.to, span.width))
                << timeline.name << ": " << span.from - first << ".." << span.to - first << " in "
                << span.width << ", series " << series[s];
        }
    }
    // The earliest and the latest reading of a span by time: of those sharing a time, the one
    // kept first and the one kept last.
    for (const Span& span : spans) {
        std::optional<StoredReading> first;
        std::optional<StoredReading> last;
        for (const StoredReading& kept : readings) {
            if (kept.time >= span.from && kept.time < span.to) {
                first = !first || kept.time < first->time ? kept : *first;
                last = !last || kept.time >= last->time ? kept : *last;
            }
        }
        EXPECT_EQ(store.firstIn(span.from, span.to), first) << timeline.name;
        EXPECT_EQ(store.lastIn(span.from, span.to), last) << timeline.name;
    }
    // The readings of a span in the order kept, as a saved span writes them.
    for (const Span& span : spans) {
        std::vector<std::uint64_t> expected;
        for (std::uint64_t i = 0; i < readings.size(); ++i) {
            if (readings[i].time >= span.from && readings[i].time < span.to) {
                expected.push_back(i);
            }
        }
        std::vector<std::uint64_t> found;
        for (const auto& [begin, end] : store.indicesIn(span.from, span.to)) {
            for (std::uint64_t i = begin; i < end; ++i) {
                found.push_back(i);
            }
        }
        EXPECT_EQ(found, expected) << timeline.name;
    }
    for (const std::uint64_t index : {std::uint64_t{0}, store.size() / 2, store.size() - 1}) {
        EXPECT_EQ(store.at(index), readings[index]) << timeline.name << " #" << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Timelines, ReadingsStoreTest, testing::ValuesIn(timelines),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The readings kept are those of the readings CSV: in delta wiring the line values, and no
// powers or energies on the second line.
TEST(StoredReading, KeepsWhatTheReadingsFileWrites) {
    FrameRecords records{};
    for (std::size_t line = 0; line < 4; ++line) {
        records[line].mode = "D";
        records[line].voltage = 230.8;
        records[line].deltaVoltage = 399.7;
        records[line].activePowerInst = 1200 + static_cast<std::int64_t>(line);
    }
    const StoredReading reading = storedReadingOf(records, {2026, 12, 17, 14, 3, 7, 60});
    EXPECT_EQ(reading.time, 1'797'512'587);
    EXPECT_EQ(reading.wiring, 'D');
    EXPECT_EQ(reading.value({0, 0}), 2308);
    EXPECT_EQ(reading.value({2, 3}), 3997);
    EXPECT_EQ(reading.value({0, 5}), 1200);
    EXPECT_EQ(reading.value({1, 5}), std::nullopt);
    EXPECT_EQ(reading.value({3, 5}), 1203);

    records[0].mode = "S";
    EXPECT_EQ(storedReadingOf(records, {}).value({0, 3}), std::nullopt);
}

TEST(ReadingsStore, ASpanThatEndsBeforeItStartsIsRefused) {
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "run.readings");
    EXPECT_THROW(store.columns({0}, t0, t0, 10), std::invalid_argument);
    EXPECT_THROW(store.columns({0}, t0, t0 + 1, 0), std::invalid_argument);
    EXPECT_EQ(store.span(0, t0, t0 + 1), std::nullopt);  // nothing kept yet
}

// An energy counter past 32 bits: the block summaries held in memory keep it exact.
TEST(ReadingsStore, ValuesBeyondThirtyTwoBitsStayExact) {
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "run.readings");
    const std::size_t energy = seriesIndex({3, 9});
    std::vector<StoredReading> readings;
    for (std::int64_t i = 0; i < 1000; ++i) {
        StoredReading reading;
        reading.time = t0 + i;
        reading.values[energy] = (i < 600 ? 5'000'000'000 : -3'000'000'000) + i;
        reading.values[seriesIndex({0, 0})] = 2300 + i % 7;
        readings.push_back(reading);
        store.append(reading);
    }
    const std::vector<std::size_t> series = {energy, seriesIndex({0, 0})};
    const auto cells = store.columns(series, t0, t0 + 1000, 3);
    for (std::size_t s = 0; s < series.size(); ++s) {
        EXPECT_EQ(cells[s], bruteColumns(readings, series[s], t0, t0 + 1000, 3));
    }
}

TEST(ReadingsStore, NeverReplacesAFile) {
    test::TemporaryFolder folder;
    std::ofstream(folder / "run.readings") << "earlier";
    EXPECT_THROW(ReadingsStore(folder / "run.readings"), FileError);
}

// The store's file cut short behind its back: a span that needs a lost record says so, whether
// its records are read for many columns at once or one by one.
TEST(ReadingsStore, ARecordLostFromItsFileIsReportedAsDamage) {
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "run.readings");
    std::mt19937 random(4);
    StoredReading reading;
    for (std::int64_t i = 0; i < 4000; ++i) {
        reading = walkingReading(random, t0 + i, reading);
        store.append(reading);
    }
    std::filesystem::resize_file(folder / "run.readings", store.bytesOnDisk() / 2);
    EXPECT_NO_THROW(store.columns({0}, t0, t0 + 100, 7));  // its records lie in the kept half
    EXPECT_THROW(store.columns({0, 1}, t0, t0 + 3900, 300), StoreDamaged);
    EXPECT_THROW(store.span(0, t0 + 3500, t0 + 3510), StoreDamaged);
}

// A record changed on the disk is refused whole, never read as other values.
TEST(ChunkRecord, ADamagedRecordIsRefused) {
    ReadingBlock block;
    std::mt19937 random(1);
    StoredReading reading;
    for (int i = 0; i < 10; ++i) {
        reading = walkingReading(random, t0 + i, reading);
        block.add(reading);
    }
    const std::string bytes = block.encode().front();
    EXPECT_EQ(ChunkRecord(bytes, true).reading(9), reading);
    for (const std::size_t at : {std::size_t{2}, std::size_t{9}, bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x10);
        EXPECT_THROW(ChunkRecord(changed, true), StoreDamaged) << "byte " << at;
    }
    EXPECT_THROW(ChunkRecord(bytes.substr(0, bytes.size() - 1), true), StoreDamaged);
}

}  // namespace
}  // namespace kelvaro
