/*
 * Encodes a block of readings as records that can each be read alone, and decodes them.
 * ReadingBlock gathers the values by series, and encode cuts them into chunks of 64, each behind a
 * header with its length and checksum. ChunkRecord's constructor walks the front of a record once
 * and notes where its parts start; the other methods decode from those positions at each call. The
 * format is written down nowhere but in this order of puts and gets, so a change in encode needs
 * its match in the constructor, summaryAt and decode.
 */
#include "store/reading_block.h"

#include <algorithm>

#include "files/crc32c.h"
#include "store/varint.h"

namespace kelvaro {

namespace {

// Lowest byte first, whatever the machine's own order: 864 is written as the bytes 96, 3, 0, 0.
void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// The caller makes sure that four bytes follow at. The step through uint8_t keeps a byte above 127
// from being widened as a negative number, which would set all the higher bits.
std::uint32_t getU32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// The bits of readings 0..count (count excluded).
std::uint64_t firstBits(std::size_t count) {
    // A shift by 64 is undefined, so a full chunk gets its mask apart. For a count of 3 the mask
    // is binary 111.
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

std::uint32_t checksum(std::string_view bytes) {
    return crc32c({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Differences from the value before: the first whole, then each change.
void putChanges(std::string& out, const std::vector<std::int64_t>& values) {
    std::int64_t before = 0;
    for (const std::int64_t value : values) {
        // The times 100, 103, 101 are written as 100, 3, -2. The subtraction is unsigned because
        // two distant values can differ by more than a signed 64-bit number holds; it wraps, and
        // changesAt wraps back to the same value.
        varint::putSigned(out, static_cast<std::int64_t>(static_cast<std::uint64_t>(value) -
                                                         static_cast<std::uint64_t>(before)));
        before = value;
    }
}

// A sequence that is mostly one value (the wiring, the zone's offset): that value alone when it
// never changes.
template <typename T>
void putMostlyOne(std::string& out, const std::vector<T>& values) {
    // values must not be empty, since an empty sequence counts as all the same and its first value
    // is then read. encode passes chunks of one reading at least.
    bool same = true;
    for (const T& value : values) {
        same = same && value == values.front();
    }
    // This byte tells mostlyOneAt whether one value follows or one for each reading.
    out.push_back(same ? 0 : 1);
    for (std::size_t i = 0; i < (same ? 1 : values.size()); ++i) {
        varint::putSigned(out, values[i]);
    }
}

void putSummary(std::string& out, const SeriesSummary& summary) {
    varint::putUnsigned(out, summary.count);
    // An empty summary is its count alone: its minimum and maximum are still the starting
    // extremes, which summaryAt restores by leaving a fresh summary as it is.
    if (summary.count > 0) {
        varint::putSigned(out, summary.min);
        // The maximum is written as its distance from the minimum: 2290 and 2310 give 2290 and 20.
        // Unsigned, the distance fits even between the two ends of the signed range.
        varint::putUnsigned(
            out, static_cast<std::uint64_t>(summary.max) - static_cast<std::uint64_t>(summary.min));
        varint::putSigned(out, summary.sum);
    }
}

std::string withHeader(const std::string& body) {
    std::string record;
    // The length counts the header too, while the checksum covers the body only.
    putU32(record, static_cast<std::uint32_t>(recordHeaderBytes + body.size()));
    putU32(record, checksum(body));
    return record + body;
}

}  // namespace

void ReadingBlock::add(const StoredReading& reading) {
    times_.push_back(reading.time);
    offsets_.push_back(reading.utcOffsetMinutes);
    wirings_.push_back(reading.wiring);
    for (std::size_t series = 0; series < seriesCount; ++series) {
        // A missing value is kept as an empty entry, so that index i means the same reading in
        // every series.
        series_[series].push_back(reading.values[series]);
        if (reading.values[series]) {
            summary_[series].add(*reading.values[series]);
        }
    }
}

// Each record: the count, the times, the offsets and wirings, a table of where each series
// starts, then each series: its three summaries, which readings have the value (when not all or
// none), and the values as changes.
std::vector<std::string> ReadingBlock::encode() const {
    // Rounded up: 130 readings make three chunks, the last of two. An empty block makes no record.
    const std::size_t chunks = (size() + chunkReadings - 1) / chunkReadings;
    // summaries[series][chunk]
    std::vector<std::vector<SeriesSummary>> summaries(seriesCount,
                                                      std::vector<SeriesSummary>(chunks));
    for (std::size_t series = 0; series < seriesCount; ++series) {
        for (std::size_t i = 0; i < size(); ++i) {
            if (series_[series][i]) {
                summaries[series][i / chunkReadings].add(*series_[series][i]);
            }
        }
    }
    std::vector<std::string> records;
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        const std::size_t first = chunk * chunkReadings;
        const std::size_t end = std::min(size(), first + chunkReadings);
        const auto part = [&](const auto& values) {
            return std::vector(values.begin() + static_cast<std::ptrdiff_t>(first),
                               values.begin() + static_cast<std::ptrdiff_t>(end));
        };
        std::string body;
        varint::putUnsigned(body, end - first);
        putChanges(body, part(times_));
        putMostlyOne(body, part(offsets_));
        putMostlyOne(body, part(wirings_));
        // The series are gathered apart from the body because the table of their starts comes
        // before them. Each start counts from the beginning of this string, and ChunkRecord adds
        // the place where the string landed.
        std::string values;
        for (std::size_t series = 0; series < seriesCount; ++series) {
            varint::putUnsigned(body, values.size());
            SeriesSummary before;
            SeriesSummary after;
            // For chunk 1 of 4, before covers chunk 0, and after covers chunks 2 and 3. The chunk
            // itself is merged as an empty summary, which changes nothing.
            for (std::size_t other = 0; other < chunks; ++other) {
                (other < chunk ? before : after)
                    .merge(other == chunk ? SeriesSummary() : summaries[series][other]);
            }
            const SeriesSummary& itself = summaries[series][chunk];
            putSummary(values, itself);
            putSummary(values, before);
            putSummary(values, after);
            std::uint64_t mask = 0;
            std::vector<std::int64_t> present;
            for (std::size_t i = first; i < end; ++i) {
                if (const auto& value = series_[series][i]) {
                    // Bits count from the chunk's first reading, so the shift stays below 64.
                    mask |= std::uint64_t{1} << (i - first);
                    present.push_back(*value);
                }
            }
            // decode makes the same comparison of counts to know whether a mask follows, so the
            // two conditions must change together.
            if (itself.count > 0 && itself.count < end - first) {
                varint::putUnsigned(values, mask);
            }
            // Only present values form the chain of changes: 2300, nothing, 2304 gives the mask
            // 101 and the changes 2300 and 4.
            putChanges(values, present);
        }
        records.push_back(withHeader(body + values));
    }
    return records;
}

namespace {

[[noreturn]] void damaged(const char* what) {
    throw StoreDamaged(std::string("a readings record is damaged: ") + what);
}

inline std::int64_t signedAt(std::string_view bytes, std::size_t& position) {
    std::int64_t value = 0;
    if (!varint::getSigned(bytes, position, value)) {
        damaged("a number is cut short");
    }
    return value;
}

inline std::uint64_t unsignedAt(std::string_view bytes, std::size_t& position) {
    std::uint64_t value = 0;
    if (!varint::getUnsigned(bytes, position, value)) {
        damaged("a number is cut short");
    }
    return value;
}

// Passes over count changes, decoding them into into when given; the last value.
std::int64_t changesAt(std::string_view bytes, std::size_t& position, std::size_t count,
                       std::int64_t* into = nullptr) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Added unsigned, to undo the wrapping subtraction of putChanges.
        value += static_cast<std::uint64_t>(signedAt(bytes, position));
        if (into != nullptr) {
            into[i] = static_cast<std::int64_t>(value);
        }
    }
    return static_cast<std::int64_t>(value);
}

// The value at index of a sequence written by putMostlyOne; passes over the whole sequence.
std::int64_t mostlyOneAt(std::string_view bytes, std::size_t& position, std::size_t count,
                         std::size_t index) {
    if (position >= bytes.size()) {
        damaged("the record ends early");
    }
    const bool same = bytes[position++] == 0;
    std::int64_t found = 0;
    // The loop goes on after the value is found, because the caller's position must end where the
    // next part begins. When one value stands for all, index plays no part.
    for (std::size_t i = 0; i < (same ? 1 : count); ++i) {
        const std::int64_t value = signedAt(bytes, position);
        if (i == (same ? 0 : index)) {
            found = value;
        }
    }
    return found;
}

}  // namespace

ChunkRecord::ChunkRecord(std::string bytes, bool verify) : bytes_(std::move(bytes)) {
    // The size is tested first, as getU32 reads four bytes unchecked. The stored length must match
    // exactly, so a record with bytes added is refused like one cut short.
    if (bytes_.size() < recordHeaderBytes + 1 || getU32(bytes_, 0) != bytes_.size()) {
        damaged("its length is wrong");
    }
    const std::string_view body = std::string_view(bytes_).substr(recordHeaderBytes);
    if (verify && getU32(bytes_, 4) != checksum(body)) {
        damaged("its checksum does not match");
    }
    std::size_t at = 0;
    count_ = unsignedAt(body, at);
    // encode writes no empty chunk, and more than 64 readings would overrun the mask and the
    // arrays of ChunkSeries and Times.
    if (count_ == 0 || count_ > chunkReadings) {
        damaged("its count of readings is wrong");
    }
    // at counts from the body, the kept positions from the start of bytes_, hence the header's
    // length added here and below.
    timesAt_ = static_cast<std::uint32_t>(recordHeaderBytes + at);
    // Called only to move at past the times, whose length in bytes is not stored.
    changesAt(body, at, count_);
    offsetsAt_ = static_cast<std::uint32_t>(recordHeaderBytes + at);
    mostlyOneAt(body, at, count_, 0);
    wiringsAt_ = static_cast<std::uint32_t>(recordHeaderBytes + at);
    mostlyOneAt(body, at, count_, 0);
    for (std::uint32_t& start : seriesAt_) {
        start = static_cast<std::uint32_t>(unsignedAt(body, at));
    }
    // The values begin where the table ends, which is known only once all its entries are read;
    // the starts are therefore shifted in a second pass.
    const std::size_t valuesStart = recordHeaderBytes + at;
    for (std::uint32_t& start : seriesAt_) {
        start += static_cast<std::uint32_t>(valuesStart);
        // Even a series without values writes its three counts, so a start at the very end cannot
        // be right.
        if (start >= bytes_.size()) {
            damaged("a series starts past its end");
        }
    }
}

namespace {

SeriesSummary summaryAt(std::string_view bytes, std::size_t& at) {
    SeriesSummary summary;
    summary.count = unsignedAt(bytes, at);
    if (summary.count > 0) {
        summary.min = signedAt(bytes, at);
        summary.max = static_cast<std::int64_t>(static_cast<std::uint64_t>(summary.min) +
                                                unsignedAt(bytes, at));
        summary.sum = signedAt(bytes, at);
    }
    return summary;
}

}  // namespace

SeriesSummary ChunkRecord::summary(std::size_t series, ChunkPart part) const {
    std::size_t at = seriesAt_[series];
    SeriesSummary found;
    // Summaries vary in length, so the later ones are reached by decoding those before them. The
    // numbers of ChunkPart are thus the order in which encode writes them.
    for (int i = 0; i <= static_cast<int>(part); ++i) {
        found = summaryAt(bytes_, at);
    }
    return found;
}

void ChunkRecord::decode(std::size_t series, ChunkSeries& into) const {
    std::size_t at = seriesAt_[series];
    for (SeriesSummary& summary : into.summaries) {
        summary = summaryAt(bytes_, at);
    }
    const SeriesSummary& itself = into.summary(ChunkPart::itself);
    if (itself.count > count_) {
        damaged("a series counts more readings than the record has");
    }
    into.count = count_;
    // The mask is in the record only when some readings lack the value; for all or none it follows
    // from the count.
    std::uint64_t mask = firstBits(count_);
    if (itself.count == 0) {
        mask = 0;
    } else if (itself.count < count_) {
        mask = unsignedAt(bytes_, at);
    }
    into.present = mask;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        // Slots without a value keep what an earlier decode into the same object left there, so
        // present has to be asked before values is read.
        if ((mask >> i) & 1) {
            value += static_cast<std::uint64_t>(signedAt(bytes_, at));
            into.values[i] = static_cast<std::int64_t>(value);
        }
    }
}

void ChunkSeries::addTo(SeriesSummary& into, std::size_t begin, std::size_t end) const {
    if (begin >= end) {
        return;
    }
    // The stored summary already covers the whole chunk, so no value is looked at.
    if (begin == 0 && end == count) {
        into.merge(summary(ChunkPart::itself));
        return;
    }
    // For begin 2 and end 5 this is 11111 without 00011, so 11100: readings 2, 3 and 4.
    const std::uint64_t wanted = firstBits(end) & ~firstBits(begin);
    if ((present & wanted) != wanted) {
        for (std::size_t i = begin; i < end; ++i) {
            if (((present >> i) & 1) != 0) {
                into.add(values[i]);
            }
        }
        return;
    }
    // Every reading has the value: no test for each.
    SeriesSummary part;
    part.min = values[begin];
    part.max = values[begin];
    for (std::size_t i = begin; i < end; ++i) {
        part.min = std::min(part.min, values[i]);
        part.max = std::max(part.max, values[i]);
        part.sum += values[i];
    }
    part.count = end - begin;
    into.merge(part);
}

void ChunkRecord::times(Times& into) const {
    std::size_t at = timesAt_;
    changesAt(bytes_, at, count_, into.data());
}

std::int64_t ChunkRecord::time(std::size_t index) const {
    std::size_t at = timesAt_;
    // A time is the sum of the changes up to it, so index + 1 of them are decoded. For many times,
    // one call of times costs less.
    return changesAt(bytes_, at, index + 1);
}

char ChunkRecord::wiring(std::size_t index) const {
    std::size_t at = wiringsAt_;
    return static_cast<char>(mostlyOneAt(bytes_, at, count_, index));
}

StoredReading ChunkRecord::reading(std::size_t index) const {
    StoredReading reading;
    reading.time = time(index);
    std::size_t at = offsetsAt_;
    reading.utcOffsetMinutes = static_cast<int>(mostlyOneAt(bytes_, at, count_, index));
    reading.wiring = wiring(index);
    ChunkSeries decoded;
    for (std::size_t series = 0; series < seriesCount; ++series) {
        // All 48 series are decoded for a single reading, since a value can be reached only
        // through the changes before it.
        decode(series, decoded);
        reading.values[series] = decoded.at(index);
    }
    return reading;
}

}  // namespace kelvaro
