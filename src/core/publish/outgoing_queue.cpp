/*
 * Keeps entries on disk in a row of segment files until they are acknowledged, so that they
 * outlast a restart. New entries go to the last segment; the cursor moves ahead as entries are
 * handed out, and the head follows as they are acknowledged. Segments behind the head are deleted,
 * and a small file records where the head stands. Opening the queue scans the segments, finds the
 * head again and counts what waits. Damaged stretches are passed over, and a full queue gives up
 * its oldest segment.
 */
#include "publish/outgoing_queue.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "files/file_error.h"
#include "files/whole_save.h"
#include "text/utf8_path.h"

namespace kelvaro {

namespace {

constexpr const char* segmentEnding = ".queue";
constexpr const char* headFile = "head";

// Segments are named by the sequence number of their first entry, so that they sort in order.
std::string segmentName(std::uint64_t first) {
    char name[32];
    // Twenty digits hold the largest 64-bit number, and the zeros in front make names sort as
    // numbers do: 42 becomes "00000000000000000042.queue".
    std::snprintf(name, sizeof name, "%020llu", static_cast<unsigned long long>(first));
    return std::string(name) + segmentEnding;
}

// Takes back only what segmentName writes, so the head file and any other file in the folder are
// passed over.
std::optional<std::uint64_t> firstOf(const std::filesystem::path& file) {
    const std::string stem = file.stem().string();
    if (file.extension() != segmentEnding || stem.size() != 20 ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoull(stem);
}

std::uint64_t sizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(file, error);
    if (error) {
        throwFileError(file, "read", error.value());
    }
    return size;
}

}  // namespace

// A segment is a sixteenth of the bound, held between 4 KiB and 16 MiB: a bound of 64 MiB gives
// segments of 4 MiB.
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

// Rebuilds the state from the files alone, in order of their numbers. The head is placed only
// after all segments are scanned, since it is looked up among them.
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
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto& [first, path] = found[i];
        const std::uint64_t size = sizeOf(path);
        // Even an empty file's name counts, so numbering goes on from it when every earlier
        // segment is gone.
        tailSequence_ = std::max(tailSequence_, first);  // the next segment follows all found
        if (size == 0) {
            std::filesystem::remove(path, error);  // a run that queued nothing; a later run again
            continue;
        }
        Segment segment{first, 0, 0, size, {}, path, std::make_unique<RecordReader>(path)};
        queue_file::SegmentContent content = queue_file::scanSegment(*segment.reader, size);
        // The next file's number tells how many entries belong in this one, damaged or not: after
        // segment 0, a segment 40 means 40 entries. The last file has no such check.
        if (i + 1 < found.size()) {
            queue_file::countFromNext(content, found[i + 1].first - first);
        }
        segment.count = content.entries();
        segment.whole = content.whole;
        segment.damaged = std::move(content.damaged);
        // Later segments overwrite this, so it ends at the last whole entry found.
        if (content.newest) {
            newest_ = {first, *content.newest};
        }
        tailSequence_ = std::max(tailSequence_, first + segment.count);
        segments_.push_back(std::move(segment));
    }
    // The constructor's startSegment then places head and cursor.
    if (segments_.empty()) {
        return;
    }
    // Summed before the loop below, because removeFront takes each segment's bytes off again.
    for (const Segment& segment : segments_) {
        bytes_ += segment.bytes;
    }
    placeHead(readQueueHead(folder_ / headFile));
    while (head_.segment > 0) {
        removeFront();  // wholly acknowledged
    }
    for (const Segment& segment : segments_) {
        waiting_ += segment.whole;
    }
    // The entries before the head in its segment are done: with 40 and 10 whole entries and a head
    // index of 12, 38 wait.
    waiting_ -= head_.index;
    countDamagedFromHead();
    // Set last, as removeFront has been counting the cursor's segment down too.
    cursor_ = head_;
}

// Needs at least one segment. It starts from the oldest entry and moves on only as far as the head
// file can be matched to the segments; when in doubt, entries are sent twice rather than skipped.
void OutgoingQueue::placeHead(const QueueHead& head) {
    head_ = {0, 0, segments_.front().first, 0};
    switch (head.kind) {
        case QueueHead::Kind::missing:  // nothing was acknowledged yet
            break;
        case QueueHead::Kind::sequenceOnly:
            placeHeadBySequence(head.sequence);
            break;
        case QueueHead::Kind::placed: {
            const auto segment =
                std::find_if(segments_.begin(), segments_.end(),
                             [&](const Segment& s) { return s.first == head.segmentFirst; });
            if (segment != segments_.end()) {
                headDamaged_ = !placeHeadAt(static_cast<std::size_t>(segment - segments_.begin()),
                                            head.offset, head.sequence);
            } else {
                // Before every segment: those it stood in went, and the head was not kept
                // after them. Anywhere else it names no segment there is.
                headDamaged_ = head.segmentFirst > segments_.front().first;
            }
            break;
        }
        case QueueHead::Kind::damaged:
            headDamaged_ = true;
            break;
    }
    if (headDamaged_) {
        head_ = {0, 0, segments_.front().first, 0};
        return;
    }
    // The newest entry stays on disk, whatever was acknowledged: a sink continues from it.
    for (std::size_t i = 0; newest_ && i < head_.segment; ++i) {
        if (segments_[i].first == newest_->first) {
            // Steps back to the end of that segment, so that openSegments does not remove it. The
            // index is its count of whole entries, so none of them waits again.
            head_ = {i, segments_[i].bytes, segments_[i].first + segments_[i].count,
                     segments_[i].whole};
        }
    }
}

// Walks the segment from its start to offset: a head stands where a whole entry or a damaged
// stretch begins, or at the end. One in a damaged stretch stands at its start.
bool OutgoingQueue::placeHeadAt(std::size_t segment, std::uint64_t offset, std::uint64_t sequence) {
    const Segment& walked = segments_[segment];
    // The file is now shorter than when the head was kept.
    if (offset > walked.bytes) {
        return false;
    }
    Place place{segment, 0, walked.first, 0};
    while (place.offset < offset) {
        if (const auto* stretch = damagedAt(walked, place.offset)) {
            if (offset < place.offset + stretch->bytes) {
                head_ = place;
                return true;
            }
            place.offset += stretch->bytes;
            place.sequence += stretch->entries;
            continue;
        }
        // A length that cannot be read counts as 0; the header still moves the place on, so the
        // walk ends.
        place.offset += queue_file::headerBytes +
                        queue_file::lengthAt(*walked.reader, place.offset).value_or(0);
        ++place.sequence;
        ++place.index;
    }
    if (place.offset != offset) {
        return false;  // within a whole entry
    }
    // The kept number is preferred to the walked one, which depends on the counts of the damaged
    // stretches passed.
    place.sequence = sequence;
    head_ = place;
    return true;
}

// The head of the first form: the segment is known by its number, the entries in it are
// counted. Past a damaged stretch whose count is not known, where the head stands is not known
// either: it stands there, and what follows is sent again.
void OutgoingQueue::placeHeadBySequence(std::uint64_t sequence) {
    std::size_t segment = 0;
    // Finds the last segment that starts at or before the number: with segments 0, 40 and 90,
    // entry 57 lies in segment 40, 17 entries in.
    while (segment + 1 < segments_.size() && segments_[segment + 1].first <= sequence) {
        ++segment;
    }
    const Segment& walked = segments_[segment];
    if (sequence < walked.first) {
        return;  // before every segment
    }
    // Only the last segment needs this test, as the others end where the next begins. A number
    // equal to the end is valid: everything was acknowledged.
    if (segment + 1 == segments_.size() && sequence > walked.first + walked.count) {
        headDamaged_ = true;  // past every entry written
        return;
    }
    Place place{segment, 0, walked.first, 0};
    while (place.sequence < sequence && place.offset < walked.bytes) {
        if (const auto* stretch = damagedAt(walked, place.offset)) {
            if (!stretch->exact || place.sequence + stretch->entries > sequence) {
                break;
            }
            place.offset += stretch->bytes;
            place.sequence += stretch->entries;
            continue;
        }
        place.offset += queue_file::headerBytes +
                        queue_file::lengthAt(*walked.reader, place.offset).value_or(0);
        ++place.sequence;
        ++place.index;
    }
    head_ = place;
}

// Counts the entries lost to damage that were still to be sent; the total stays exact only while
// each stretch counted is.
void OutgoingQueue::countDamagedFromHead() {
    for (std::size_t i = head_.segment; i < segments_.size(); ++i) {
        for (const queue_file::DamagedStretch& stretch : segments_[i].damaged) {
            if (i == head_.segment && stretch.offset + stretch.bytes <= head_.offset) {
                continue;  // acknowledged before it was damaged
            }
            damaged_ += stretch.entries;
            damagedExactly_ = damagedExactly_ && stretch.exact;
        }
    }
}

// The new file is named by the number its first entry will get, so tailSequence_ must be up to
// date before the call.
void OutgoingQueue::startSegment() {
    const std::filesystem::path path = folder_ / segmentName(tailSequence_);
    tail_ = std::make_unique<NewFile>(NewFile::create(path));
    segments_.push_back({tailSequence_, 0, 0, 0, {}, path, std::make_unique<RecordReader>(path)});
    if (segments_.size() == 1) {
        head_ = cursor_ = {0, 0, tailSequence_, 0};
    }
}

void OutgoingQueue::push(std::string_view entry) {
    if (entry.empty() || entry.size() > longestEntry) {
        throw FileError("an entry of " + std::to_string(entry.size()) +
                        " bytes has no place in an outgoing queue");
    }
    const std::string record = queue_file::framed(entry);
    // May drop several segments for one entry. Once nothing waits there is nothing left to give
    // up, and the entry is taken even if the bound is passed.
    while (waiting_ > 0 && bytes_ + record.size() > bytesAtMost_) {
        dropOldestSegment();
    }
    // Tested before the append, so a segment can pass its size by part of one record, and no entry
    // is split over two files.
    if (segments_.back().bytes >= segmentBytes_) {
        startSegment();
    }
    // Written before the counts change, so an append that throws leaves them as they were.
    tail_->append(record);
    Segment& tail = segments_.back();
    // Taken before the bytes grow: this is the offset where the new record begins.
    newest_ = {tail.first, tail.bytes};
    ++tail.count;
    ++tail.whole;
    tail.bytes += record.size();
    bytes_ += record.size();
    ++waiting_;
    ++tailSequence_;
}

std::optional<std::string> OutgoingQueue::newest() const {
    if (!newest_) {
        return std::nullopt;
    }
    for (const Segment& segment : segments_) {
        // Found by the segment's number, since its position shifts whenever a front segment goes.
        if (segment.first == newest_->first) {
            return queue_file::entryAt(*segment.reader, newest_->second);
        }
    }
    return std::nullopt;
}

// The whole oldest segment goes: a full queue loses a sixteenth of its bound at once, and
// keeps no file that is partly dropped.
void OutgoingQueue::dropOldestSegment() {
    // The only segment is also the one being written, so another must take over before it can go.
    if (segments_.size() == 1) {
        startSegment();
    }
    const Segment& front = segments_.front();
    const std::uint64_t dropped = front.whole - head_.index;
    // With 40 whole entries, the head at index 10 and the cursor at 25, 30 are dropped, of which
    // 15 were sent. A cursor already in a later segment means all 30 were sent.
    const std::uint64_t sentDropped = cursor_.segment == 0 ? cursor_.index - head_.index : dropped;
    dropped_ += dropped;
    waiting_ -= dropped;
    sent_ -= sentDropped;
    const bool cursorInFront = cursor_.segment == 0;
    // Points past the segment about to go; removeFront then counts the index down to 0.
    head_ = {1, 0, segments_[1].first, 0};
    if (cursorInFront) {
        cursor_ = head_;
    }
    removeFront();
    keepHead();
}

void OutgoingQueue::removeFront() {
    const Segment& front = segments_.front();
    bytes_ -= front.bytes;
    if (newest_ && newest_->first == front.first) {
        newest_.reset();
    }
    // Released before the removal, because Windows as a rule does not delete a file that is still
    // open.
    segments_.front().reader.reset();
    std::error_code error;
    std::filesystem::remove(segments_.front().path, error);  // a later run removes it then
    segments_.pop_front();
    // Each remaining segment has moved up by one position, so both places follow.
    --head_.segment;
    --cursor_.segment;
}

// Matches only the very start of a stretch, which is enough because places move from one start to
// the next.
const queue_file::DamagedStretch* OutgoingQueue::damagedAt(const Segment& segment,
                                                           std::uint64_t offset) const {
    for (const queue_file::DamagedStretch& stretch : segment.damaged) {
        if (stretch.offset == offset) {
            return &stretch;
        }
    }
    return nullptr;
}

// Moves a place over damaged stretches and segment ends until it stands at a whole entry or at the
// end of the last segment. Damage adds to the sequence but not to the index, which counts whole
// entries only.
void OutgoingQueue::settle(Place& place) const {
    for (;;) {
        const Segment& segment = segments_[place.segment];
        if (const auto* stretch = damagedAt(segment, place.offset)) {
            place.offset += stretch->bytes;
            place.sequence += stretch->entries;
            continue;
        }
        if (place.segment + 1 == segments_.size() || place.offset < segment.bytes) {
            return;
        }
        // The sequence is taken from the next segment's own number, so a wrong count of damaged
        // entries is not carried over.
        place = {place.segment + 1, 0, segments_[place.segment + 1].first, 0};
    }
}

void OutgoingQueue::moveOn(Place& place) const {
    // The place may have stopped at the end of what was then the last segment, with a new one
    // begun since.
    settle(place);
    place.offset +=
        queue_file::headerBytes +
        queue_file::lengthAt(*segments_[place.segment].reader, place.offset).value_or(0);
    ++place.sequence;
    ++place.index;
    // Crosses into the next segment right after the last entry, which lets acknowledge remove the
    // finished file.
    settle(place);
}

std::optional<std::string> OutgoingQueue::entryAt(const Place& place) const {
    return queue_file::entryAt(*segments_[place.segment].reader, place.offset);
}

// Hands out the oldest entry not yet sent and leaves it in the queue. When reading fails, it
// throws before the cursor passes the entry or sent_ grows, so the next call tries the same entry.
std::optional<std::string> OutgoingQueue::nextToSend() {
    if (sent_ == waiting_) {
        return std::nullopt;
    }
    settle(cursor_);
    auto entry = entryAt(cursor_);
    if (!entry) {
        throw FileError(utf8Of(segments_[cursor_.segment].path) +
                        " was changed by another program: an entry cannot be read back");
    }
    moveOn(cursor_);
    ++sent_;
    return entry;
}

// For a new connection: all that was sent but not acknowledged is handed out again in the same
// order, so a receiver may get an entry twice.
void OutgoingQueue::sendAgainFromHead() {
    cursor_ = head_;
    sent_ = 0;
}

void OutgoingQueue::acknowledge(std::uint64_t count) {
    // Only what was handed out can be acknowledged: 5 with 3 sent moves the head by 3.
    count = std::min(count, sent_);
    for (std::uint64_t i = 0; i < count; ++i) {
        moveOn(head_);
    }
    waiting_ -= count;
    sent_ -= count;
    while (head_.segment > 0) {
        removeFront();
    }
    // Kept after the removals: if the program ends in between, the old head names a segment that
    // is gone, and placeHead then starts at the oldest one left.
    keepHead();
}

void OutgoingQueue::keepHead() {
    // The segment is kept by its number, as its position in the list does not hold from one run to
    // the next.
    saveReplacing(folder_ / headFile,
                  queueHeadText(head_.sequence, segments_[head_.segment].first, head_.offset));
}

}  // namespace kelvaro
