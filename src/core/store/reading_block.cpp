#include "store/reading_block.h"

#include <algorithm>

#include "files/crc32c.h"
#include "store/varint.h"

namespace kelvaro {

namespace {

void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::uint32_t getU32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    }
    return value;
}

std::uint32_t checksum(std::string_view bytes) {
    return crc32c({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Differences from the value before: the first whole, then each change.
void putChanges(std::string& out, const std::vector<std::int64_t>& values) {
    std::int64_t before = 0;
    for (const std::int64_t value : values) {
        varint::putSigned(out, static_cast<std::int64_t>(static_cast<std::uint64_t>(value) -
                                                         static_cast<std::uint64_t>(before)));
        before = value;
    }
}

// A sequence that is mostly one value (the wiring, the zone's offset): that value alone when it
// never changes.
template <typename T>
void putMostlyOne(std::string& out, const std::vector<T>& values) {
    bool same = true;
    for (const T& value : values) {
        same = same && value == values.front();
    }
    out.push_back(same ? 0 : 1);
    for (std::size_t i = 0; i < (same ? 1 : values.size()); ++i) {
        varint::putSigned(out, values[i]);
    }
}

std::size_t chunksOf(std::size_t count) {
    return (count + chunkReadings - 1) / chunkReadings;
}

void putSummary(std::string& out, const SeriesSummary& summary) {
    varint::putUnsigned(out, summary.count);
    if (summary.count > 0) {
        varint::putSigned(out, summary.min);
        varint::putUnsigned(out, static_cast<std::uint64_t>(summary.max) -
                                     static_cast<std::uint64_t>(summary.min));
        varint::putSigned(out, summary.sum);
    }
}

}  // namespace

void ReadingBlock::add(const StoredReading& reading) {
    times_.push_back(reading.time);
    offsets_.push_back(reading.utcOffsetMinutes);
    wirings_.push_back(reading.wiring);
    for (std::size_t series = 0; series < seriesCount; ++series) {
        series_[series].push_back(reading.values[series]);
        if (reading.values[series]) {
            summary_[series].add(*reading.values[series]);
        }
    }
}

// The count, the times, the offsets and wirings, a table of where each chunk of each series
// starts, then the chunks: summary, which readings have the value (when not all or none), and
// the values as changes.
std::string ReadingBlock::encode() const {
    std::string body;
    varint::putUnsigned(body, size());
    putChanges(body, times_);
    putMostlyOne(body, offsets_);
    putMostlyOne(body, wirings_);
    std::string values;
    for (std::size_t series = 0; series < seriesCount; ++series) {
        for (std::size_t chunk = 0; chunk < chunksOf(size()); ++chunk) {
            varint::putUnsigned(body, values.size());
            const std::size_t first = chunk * chunkReadings;
            const std::size_t end = std::min(size(), first + chunkReadings);
            SeriesSummary summary;
            std::uint64_t mask = 0;
            std::vector<std::int64_t> present;
            for (std::size_t i = first; i < end; ++i) {
                if (const auto& value = series_[series][i]) {
                    summary.add(*value);
                    mask |= std::uint64_t{1} << (i - first);
                    present.push_back(*value);
                }
            }
            putSummary(values, summary);
            if (summary.count > 0 && summary.count < end - first) {
                varint::putUnsigned(values, mask);
            }
            putChanges(values, present);
        }
    }
    body += values;
    std::string record;
    putU32(record, static_cast<std::uint32_t>(recordHeaderBytes + body.size()));
    putU32(record, checksum(body));
    return record + body;
}

std::size_t recordLength(std::string_view header) {
    return header.size() < 4 ? 0 : getU32(header, 0);
}

namespace {

[[noreturn]] void damaged(const char* what) {
    throw StoreDamaged(std::string("a readings record is damaged: ") + what);
}

std::int64_t signedAt(std::string_view bytes, std::size_t& position) {
    std::int64_t value = 0;
    if (!varint::getSigned(bytes, position, value)) {
        damaged("a number is cut short");
    }
    return value;
}

std::uint64_t unsignedAt(std::string_view bytes, std::size_t& position) {
    std::uint64_t value = 0;
    if (!varint::getUnsigned(bytes, position, value)) {
        damaged("a number is cut short");
    }
    return value;
}

std::vector<std::int64_t> changesAt(std::string_view bytes, std::size_t& position,
                                    std::size_t count) {
    std::vector<std::int64_t> values(count);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value += static_cast<std::uint64_t>(signedAt(bytes, position));
        values[i] = static_cast<std::int64_t>(value);
    }
    return values;
}

template <typename T>
std::vector<T> mostlyOneAt(std::string_view bytes, std::size_t& position, std::size_t count) {
    if (position >= bytes.size()) {
        damaged("the record ends early");
    }
    const bool same = bytes[position++] == 0;
    std::vector<T> values;
    for (std::size_t i = 0; i < (same ? 1 : count); ++i) {
        values.push_back(static_cast<T>(signedAt(bytes, position)));
    }
    values.resize(count, values.front());
    return values;
}

}  // namespace

BlockRecord::BlockRecord(std::string bytes, bool verify) : bytes_(std::move(bytes)) {
    if (bytes_.size() < recordHeaderBytes + 1 || recordLength(bytes_) != bytes_.size()) {
        damaged("its length is wrong");
    }
    const std::string_view body = std::string_view(bytes_).substr(recordHeaderBytes);
    if (verify && getU32(bytes_, 4) != checksum(body)) {
        damaged("its checksum does not match");
    }
    std::size_t at = 0;
    count_ = unsignedAt(body, at);
    if (count_ == 0 || count_ > blockReadings) {
        damaged("its count of readings is wrong");
    }
    times_ = changesAt(body, at, count_);
    offsets_ = mostlyOneAt<int>(body, at, count_);
    wirings_ = mostlyOneAt<char>(body, at, count_);
    for (auto& chunks : chunkAt_) {
        for (std::size_t chunk = 0; chunk < chunksOf(count_); ++chunk) {
            chunks[chunk] = static_cast<std::uint32_t>(unsignedAt(body, at));
        }
    }
    const std::size_t valuesStart = recordHeaderBytes + at;
    for (auto& chunks : chunkAt_) {
        for (std::size_t chunk = 0; chunk < chunksOf(count_); ++chunk) {
            chunks[chunk] += static_cast<std::uint32_t>(valuesStart);
            if (chunks[chunk] >= bytes_.size()) {
                damaged("a series starts past its end");
            }
        }
    }
}

std::size_t BlockRecord::chunkSize(std::size_t chunk) const {
    return std::min(chunkReadings, count_ - chunk * chunkReadings);
}

SeriesSummary BlockRecord::chunkSummary(std::size_t series, std::size_t chunk,
                                        std::size_t& at) const {
    at = chunkAt_[series][chunk];
    SeriesSummary summary;
    summary.count = unsignedAt(bytes_, at);
    if (summary.count > chunkSize(chunk)) {
        damaged("a chunk counts more readings than it has");
    }
    if (summary.count > 0) {
        summary.min = signedAt(bytes_, at);
        summary.max =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(summary.min) + unsignedAt(bytes_, at));
        summary.sum = signedAt(bytes_, at);
    }
    return summary;
}

void BlockRecord::chunkValues(std::size_t series, std::size_t chunk, ChunkValues& into) const {
    std::size_t at = 0;
    const SeriesSummary summary = chunkSummary(series, chunk, at);
    const std::size_t size = chunkSize(chunk);
    std::uint64_t mask = size == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
    if (summary.count == 0) {
        mask = 0;
    } else if (summary.count < size) {
        mask = unsignedAt(bytes_, at);
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if ((mask >> i) & 1) {
            value += static_cast<std::uint64_t>(signedAt(bytes_, at));
            into[i] = static_cast<std::int64_t>(value);
        } else {
            into[i] = std::nullopt;
        }
    }
}

void BlockRecord::addChunk(std::size_t series, std::size_t chunk, SeriesSummary& into) const {
    std::size_t ignored = 0;
    into.merge(chunkSummary(series, chunk, ignored));
}

StoredReading BlockRecord::reading(std::size_t index) const {
    StoredReading reading;
    reading.time = times_[index];
    reading.utcOffsetMinutes = offsets_[index];
    reading.wiring = wirings_[index];
    const std::size_t chunk = index / chunkReadings;
    ChunkValues values;
    for (std::size_t series = 0; series < seriesCount; ++series) {
        chunkValues(series, chunk, values);
        reading.values[series] = values[index % chunkReadings];
    }
    return reading;
}

}  // namespace kelvaro
