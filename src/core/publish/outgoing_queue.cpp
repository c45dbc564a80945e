#include "publish/outgoing_queue.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <span>
#include <vector>

#include "files/crc32c.h"
#include "files/file_error.h"
#include "files/whole_save.h"

namespace kelvaro {

namespace {

// An entry's length and the CRC-32C of its bytes, little-endian, before its bytes.
constexpr std::size_t headerBytes = 8;
constexpr const char* segmentEnding = ".queue";
constexpr const char* headFile = "head";

void putWord(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

std::uint32_t wordAt(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

std::uint32_t checksum(std::string_view bytes) {
    return crc32c({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Segments are named by the sequence number of their first entry, so that they sort in order.
std::string segmentName(std::uint64_t first) {
    char name[32];
    std::snprintf(name, sizeof name, "%020llu", static_cast<unsigned long long>(first));
    return std::string(name) + segmentEnding;
}

std::optional<std::uint64_t> firstOf(const std::filesystem::path& file) {
    const std::string stem = file.stem().string();
    if (file.extension() != segmentEnding || stem.size() != 20 ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoull(stem);
}

// The entry at offset, checked; nothing where no whole entry stands (the cut end of a segment
// that a crash left, or bytes damaged since).
std::optional<std::string> readEntry(const RecordReader& reader, std::uint64_t offset) {
    std::string header(headerBytes, '\0');
    if (!reader.read(offset, header)) {
        return std::nullopt;
    }
    const std::uint32_t length = wordAt(header, 0);
    if (length > OutgoingQueue::longestEntry) {
        return std::nullopt;
    }
    std::string entry(length, '\0');
    if (!reader.read(offset + headerBytes, entry) || checksum(entry) != wordAt(header, 4)) {
        return std::nullopt;
    }
    return entry;
}

}  // namespace

OutgoingQueue::OutgoingQueue(const std::filesystem::path& folder, std::uint64_t bytesAtMost)
    : folder_(folder),
      bytesAtMost_(bytesAtMost),
      segmentBytes_(std::clamp<std::uint64_t>(bytesAtMost / 16, 4096, 16 << 20)) {
    makeFolder(folder_);
    openSegments();
    // Appends never follow the bytes an earlier run may have left cut.
    startSegment();
}

OutgoingQueue::~OutgoingQueue() = default;

void OutgoingQueue::openSegments() {
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        if (const auto first = firstOf(entry.path()); first && entry.is_regular_file()) {
            found.emplace_back(*first, entry.path());
        }
    }
    if (error) {
        throwFileError(folder_, "read", error.value());
    }
    std::sort(found.begin(), found.end());
    std::uint64_t headSequence = 0;
    if (std::ifstream head(folder_ / headFile); head) {
        head >> headSequence;
    }
    for (const auto& [first, path] : found) {
        Segment segment{first, 0, 0, path, std::make_unique<RecordReader>(path)};
        while (const auto entry = readEntry(*segment.reader, segment.bytes)) {
            segment.bytes += headerBytes + entry->size();
            ++segment.count;
        }
        tailSequence_ = std::max(tailSequence_, first + segment.count);
        if (segment.count == 0 || first + segment.count <= headSequence) {
            segment.reader.reset();
            std::filesystem::remove(path, error);  // acknowledged: a later run does it again
            continue;
        }
        bytes_ += segment.bytes;
        waiting_ += segment.count;
        segments_.push_back(std::move(segment));
    }
    if (segments_.empty()) {
        return;
    }
    head_ = {0, 0, segments_.front().first};
    while (head_.segment == 0 && head_.sequence < headSequence) {
        moveOn(head_);
        --waiting_;
    }
    cursor_ = head_;
}

void OutgoingQueue::startSegment() {
    const std::filesystem::path path = folder_ / segmentName(tailSequence_);
    tail_ = std::make_unique<NewFile>(NewFile::create(path));
    segments_.push_back({tailSequence_, 0, 0, path, std::make_unique<RecordReader>(path)});
    if (segments_.size() == 1) {
        head_ = cursor_ = {0, 0, tailSequence_};
    }
}

void OutgoingQueue::push(std::string_view entry) {
    if (entry.size() > longestEntry) {
        throw FileError("an entry of " + std::to_string(entry.size()) +
                        " bytes is larger than an outgoing queue takes");
    }
    std::string record;
    putWord(record, static_cast<std::uint32_t>(entry.size()));
    putWord(record, checksum(entry));
    record += entry;
    while (waiting_ > 0 && bytes_ + record.size() > bytesAtMost_) {
        dropOldestSegment();
    }
    if (segments_.back().bytes >= segmentBytes_) {
        startSegment();
    }
    tail_->append(record);
    Segment& tail = segments_.back();
    ++tail.count;
    tail.bytes += record.size();
    bytes_ += record.size();
    ++waiting_;
    ++tailSequence_;
}

// The whole oldest segment goes: a full queue loses a sixteenth of its bound at once, and
// keeps no file that is partly dropped.
void OutgoingQueue::dropOldestSegment() {
    if (segments_.size() == 1) {
        startSegment();
    }
    const Segment& front = segments_.front();
    const std::uint64_t dropped = front.first + front.count - head_.sequence;
    const std::uint64_t sentDropped =
        cursor_.segment == 0 ? cursor_.sequence - head_.sequence : dropped;
    dropped_ += dropped;
    waiting_ -= dropped;
    sent_ -= sentDropped;
    const bool cursorInFront = cursor_.segment == 0;
    head_ = {1, 0, segments_[1].first};
    if (cursorInFront) {
        cursor_ = head_;
    }
    removeFront();
    keepHead();
}

void OutgoingQueue::removeFront() {
    bytes_ -= segments_.front().bytes;
    segments_.front().reader.reset();
    std::error_code error;
    std::filesystem::remove(segments_.front().path, error);  // a later run removes it then
    segments_.pop_front();
    --head_.segment;
    --cursor_.segment;
}

void OutgoingQueue::settle(Place& place) const {
    while (place.segment + 1 < segments_.size() && place.offset >= segments_[place.segment].bytes) {
        place = {place.segment + 1, 0, segments_[place.segment + 1].first};
    }
}

void OutgoingQueue::moveOn(Place& place) const {
    settle(place);
    std::string header(headerBytes, '\0');
    segments_[place.segment].reader->read(place.offset, header);
    place.offset += headerBytes + wordAt(header, 0);
    ++place.sequence;
    settle(place);
}

std::optional<std::string> OutgoingQueue::entryAt(const Place& place) const {
    return readEntry(*segments_[place.segment].reader, place.offset);
}

std::optional<std::string> OutgoingQueue::nextToSend() {
    if (sent_ == waiting_) {
        return std::nullopt;
    }
    settle(cursor_);
    auto entry = entryAt(cursor_);
    if (!entry) {
        throw FileError(segments_[cursor_.segment].path.string() +
                        " was changed by another program: an entry cannot be read back");
    }
    moveOn(cursor_);
    ++sent_;
    return entry;
}

void OutgoingQueue::sendAgainFromHead() {
    cursor_ = head_;
    sent_ = 0;
}

void OutgoingQueue::acknowledge(std::uint64_t count) {
    count = std::min(count, sent_);
    for (std::uint64_t i = 0; i < count; ++i) {
        moveOn(head_);
    }
    waiting_ -= count;
    sent_ -= count;
    while (head_.segment > 0) {
        removeFront();
    }
    keepHead();
}

void OutgoingQueue::keepHead() {
    saveReplacing(folder_ / headFile, std::to_string(head_.sequence) + "\n");
}

}  // namespace kelvaro
