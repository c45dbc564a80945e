#include "acquisition/journal_format.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "files/crc32c.h"
#include "text/utf8_path.h"

namespace kelvaro {

namespace {

// The lowest byte goes first whatever the machine's own order: 0x0102 in two bytes becomes 02 01.
// little() reads it back from the last byte down.
void putLittle(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint64_t little(const std::uint8_t* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

// Nine bytes, which timeAt takes apart at the same places: two for the year, one for each of the
// five parts, two for the offset. The offset passes through sixteen signed bits, so -90 is stored
// as A6 FF and comes back as -90.
void putTime(std::string& out, const LocalTime& time) {
    putLittle(out, static_cast<std::uint16_t>(time.year), 2);
    for (int part : {time.month, time.day, time.hour, time.minute, time.second}) {
        out += static_cast<char>(part);
    }
    putLittle(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(time.utcOffsetMinutes)), 2);
}

LocalTime timeAt(const std::uint8_t* at) {
    return {static_cast<int>(little(at, 2)),
            at[2],
            at[3],
            at[4],
            at[5],
            at[6],
            static_cast<std::int16_t>(little(at + 7, 2))};
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Where the time and the length of a record begin, and where its checksum does.
constexpr std::size_t timeAtInRecord = 1;
// With nine bytes of time after the marker, the length begins at byte 10 and the checksum at byte
// 14 of the 18-byte record header.
constexpr std::size_t lengthAtInRecord = 1 + journal::timeSize;
constexpr std::size_t checksumAtInRecord = lengthAtInRecord + 4;

// A stretch searched at a time for the next record after a damaged one.
constexpr std::size_t searchStep = 64 * 1024;

}  // namespace

namespace journal {

std::string header(const LocalTime& runStart) {
    std::string out(magic);
    putTime(out, runStart);
    putLittle(out, crc32c(bytesOf(out)), 4);
    return out;
}

std::string record(const LocalTime& pollTime, std::span<const std::uint8_t> lines) {
    std::string out(1, static_cast<char>(recordMarker));
    putTime(out, pollTime);
    putLittle(out, lines.size(), 4);
    // The checksum of the time and length seeds that of the lines, so one value covers both parts
    // without joining them. The marker is left out, and readAt must chain the same parts in the
    // same order.
    const std::uint32_t checksum = crc32c(lines, crc32c(bytesOf(out).subspan(timeAtInRecord)));
    putLittle(out, checksum, 4);
    out.append(reinterpret_cast<const char*>(lines.data()), lines.size());
    return out;
}

bool holdsRecord(std::span<const std::uint8_t> bytes) {
    for (auto at = std::find(bytes.begin(), bytes.end(), recordMarker); at != bytes.end();
         at = std::find(at + 1, bytes.end(), recordMarker)) {
        const auto rest = bytes.subspan(static_cast<std::size_t>(at - bytes.begin()));
        if (rest.size() < recordHeaderSize) {
            return false;
        }
        const auto length = little(rest.data() + lengthAtInRecord, 4);
        if (length > longestRecord || recordHeaderSize + length > rest.size()) {
            continue;
        }
        const std::uint32_t checksum =
            crc32c(rest.subspan(recordHeaderSize, length),
                   crc32c(rest.subspan(timeAtInRecord, checksumAtInRecord - 1)));
        if (checksum == little(rest.data() + checksumAtInRecord, 4)) {
            return true;
        }
    }
    return false;
}

}  // namespace journal

class JournalReader::Bytes {
  public:
    virtual ~Bytes() = default;
    virtual void moveTo(std::uint64_t offset) = 0;
    virtual std::size_t read(std::uint8_t* into, std::size_t count) = 0;
    // UINT64_MAX while it is not known.
    virtual std::uint64_t size() const = 0;
};

namespace {

class FileBytes : public JournalReader::Bytes {
  public:
    explicit FileBytes(const std::filesystem::path& path)
        : in_(path, std::ios::binary | std::ios::ate) {
        if (!in_) {
            throw TraceJournalError("the trace journal " + utf8Of(path) +
                                    " cannot be read: " + std::strerror(errno));
        }
        size_ = static_cast<std::uint64_t>(std::max<std::streamoff>(in_.tellg(), 0));
    }

    // A seek empties the stream's buffer: records read one after the other need none.
    void moveTo(std::uint64_t offset) override {
        if (offset != streamAt_ || !in_) {
            in_.clear();
            in_.seekg(static_cast<std::streamoff>(offset));
            streamAt_ = offset;
        }
    }

    std::size_t read(std::uint8_t* into, std::size_t count) override {
        in_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
        const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0));
        streamAt_ += got;
        return got;
    }

    std::uint64_t size() const override { return size_; }

  private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
    std::uint64_t streamAt_ = UINT64_MAX;  // where the stream reads next
};

// A stream read once: the bytes from the last place moved to are kept, so that a damaged
// record's search can look ahead and come back, and those before it let go. The reader only
// ever moves forward, so what is kept stays within a search's stretch and a record.
class StreamBytes : public JournalReader::Bytes {
  public:
    explicit StreamBytes(std::streambuf& source) : source_(source) {}

    void moveTo(std::uint64_t offset) override {
        while (offset > start_ + kept_.size() && fill()) {
        }
        at_ = std::max(offset, start_);
        // Let go of what lies before in whole stretches, so that each byte is moved once or so.
        const std::uint64_t behind = std::min<std::uint64_t>(at_ - start_, kept_.size());
        if (behind >= searchStep) {
            kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(behind));
            start_ += behind;
        }
    }

    std::size_t read(std::uint8_t* into, std::size_t count) override {
        while (at_ + count > start_ + kept_.size() && fill()) {
        }
        const std::uint64_t from = at_ - start_;
        if (from >= kept_.size()) {
            return 0;
        }
        const auto got =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, kept_.size() - from));
        std::copy_n(kept_.begin() + static_cast<std::ptrdiff_t>(from), got, into);
        at_ += got;
        return got;
    }

    std::uint64_t size() const override { return ended_ ? start_ + kept_.size() : UINT64_MAX; }

  private:
    bool fill() {
        if (ended_) {
            return false;
        }
        const std::size_t before = kept_.size();
        kept_.resize(before + searchStep);
        const std::streamsize got = source_.sgetn(reinterpret_cast<char*>(kept_.data() + before),
                                                  static_cast<std::streamsize>(searchStep));
        kept_.resize(before + static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
        ended_ = got <= 0;
        return !ended_;
    }

    std::streambuf& source_;
    std::vector<std::uint8_t> kept_;
    std::uint64_t start_ = 0;  // the offset of kept_'s first byte
    std::uint64_t at_ = 0;
    bool ended_ = false;
};

}  // namespace

JournalReader::JournalReader(const std::filesystem::path& path)
    : bytes_(std::make_unique<FileBytes>(path)) {
    readHeader();
}

JournalReader::JournalReader(std::streambuf& bytes) : bytes_(std::make_unique<StreamBytes>(bytes)) {
    readHeader();
}

JournalReader::~JournalReader() = default;

void JournalReader::readHeader() {
    moveTo(0);
    std::array<std::uint8_t, journal::headerSize> header{};
    const std::size_t got = readBytes(header.data(), header.size());
    const auto starts = [&](std::string_view magic) {
        return got >= magic.size() && std::memcmp(header.data(), magic.data(), magic.size()) == 0;
    };
    if (starts(journal::firstMagic) && got >= journal::firstHeaderSize) {
        firstFormat_ = true;
        runStart_ = timeAt(header.data() + journal::firstMagic.size());
        firstRecord_ = journal::firstHeaderSize;
    } else if (starts(journal::magic) && got == journal::headerSize &&
               crc32c(std::span(header).first(journal::headerSize - 4)) ==
                   little(header.data() + journal::headerSize - 4, 4)) {
        runStart_ = timeAt(header.data() + journal::magic.size());
    } else {
        headerDamaged_ = got > 0;  // an empty file is a run that never began, not damage
    }
    seek(firstRecord_);
}

void JournalReader::seek(std::uint64_t offset) {
    offset_ = offset;
    moveTo(offset);
}

void JournalReader::moveTo(std::uint64_t offset) {
    bytes_->moveTo(offset);
}

std::size_t JournalReader::readBytes(std::uint8_t* into, std::size_t count) {
    return bytes_->read(into, count);
}

std::uint64_t JournalReader::size() const {
    return bytes_->size();
}

bool JournalReader::next(JournalRecord& record, std::uint64_t end) {
    if (end == UINT64_MAX) {
        end = size();  // a stream's stays unknown until it is reached
    }
    if (firstFormat_) {
        return readFirstFormatAt(offset_, end, record);
    }
    if (offset_ >= end) {
        return false;
    }
    if (readAt(offset_, end, record)) {
        return true;
    }
    if (offset_ >= std::min(end, size())) {
        return false;  // a stream's end, known once a read has reached it: no damage
    }
    ++damaged_;
    if (nextRecordAfter(offset_, end, record)) {
        return true;
    }
    seek(std::min(end, size()));  // a stream's end is known once the search has reached it
    return false;
}

// Reads the header and the lines of the record at offset when they are whole within end, with a
// length up to longest. Where the next record begins is left to the caller.
bool JournalReader::readWhole(std::uint64_t offset, std::uint64_t end,
                              std::span<std::uint8_t> header, std::uint64_t longest,
                              JournalRecord& record) {
    if (offset + header.size() > end) {
        return false;
    }
    moveTo(offset);
    if (readBytes(header.data(), header.size()) != header.size() ||
        header[0] != journal::recordMarker) {
        return false;
    }
    const auto length = little(header.data() + lengthAtInRecord, 4);
    // The length is checked before the resize, so a damaged one cannot claim a huge buffer. The
    // caller's record may already be overwritten when a later check fails, so its content counts
    // only after a true result.
    if (length > longest || offset + header.size() + length > end) {
        return false;
    }
    record.lines.resize(length);
    if (readBytes(record.lines.data(), length) != length) {
        return false;
    }
    record.pollTime = timeAt(header.data() + timeAtInRecord);
    return true;
}

// Reads the record at offset when it is whole and checks; otherwise leaves the offset as it was.
bool JournalReader::readAt(std::uint64_t offset, std::uint64_t end, JournalRecord& record) {
    std::array<std::uint8_t, journal::recordHeaderSize> header{};
    if (!readWhole(offset, end, header, journal::longestRecord, record) ||
        crc32c(record.lines,
               crc32c(std::span(header).subspan(timeAtInRecord, checksumAtInRecord - 1))) !=
            little(header.data() + checksumAtInRecord, 4)) {
        return false;
    }
    offset_ = offset + header.size() + record.lines.size();
    return true;
}

// The first record that checks after a damaged one: at one of the marker bytes that follow.
std::optional<std::uint64_t> JournalReader::nextRecordAfter(std::uint64_t offset, std::uint64_t end,
                                                            JournalRecord& record) {
    std::vector<std::uint8_t> stretch;
    for (std::uint64_t from = offset + 1; from < end; from += searchStep) {
        stretch.resize(static_cast<std::size_t>(std::min<std::uint64_t>(searchStep, end - from)));
        moveTo(from);
        stretch.resize(readBytes(stretch.data(), stretch.size()));
        if (stretch.empty()) {
            break;  // a stream's end
        }
        for (auto at = std::find(stretch.begin(), stretch.end(), journal::recordMarker);
             at != stretch.end(); at = std::find(at + 1, stretch.end(), journal::recordMarker)) {
            const std::uint64_t candidate = from + static_cast<std::uint64_t>(at - stretch.begin());
            if (readAt(candidate, end, record)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

bool JournalReader::readFirstFormatAt(std::uint64_t offset, std::uint64_t end,
                                      JournalRecord& record) {
    std::array<std::uint8_t, journal::firstRecordHeaderSize> header{};
    if (!readWhole(offset, end, header, journal::firstLongestRecord, record)) {
        return false;
    }
    offset_ = offset + header.size() + record.lines.size();
    return true;
}

JournalSummary summarizeJournal(const std::filesystem::path& path) {
    JournalReader reader(path);
    JournalSummary summary;
    JournalRecord record;
    while (reader.next(record)) {
        if (summary.frames++ == 0) {
            summary.runStart = reader.runStart().value_or(record.pollTime);
        }
    }
    if (summary.frames == 0 && reader.runStart()) {
        summary.runStart = *reader.runStart();
    }
    summary.damaged = reader.damaged() + (reader.headerDamaged() ? 1 : 0);
    // Where reading stopped: for the first format this can be the start of an unreadable record,
    // before the file's end.
    summary.end = reader.offset();
    return summary;
}

}  // namespace kelvaro
