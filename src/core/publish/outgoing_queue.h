// What a publishing sink has not yet had acknowledged by its server (a PUBACK, an HTTP 204),
// kept on disk in order, so that neither a lost network nor a restart of the program loses a
// reading. Entries are appended at the tail, sent from a cursor, and leave at the head once
// acknowledged. Memory holds only where the files begin (and where they were found damaged);
// the disk holds at most a bound, past which the oldest entries are dropped, and counted.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/new_file.h"
#include "files/record_reader.h"
#include "publish/queue_file.h"
#include "publish/queue_head.h"

namespace kelvaro {

class OutgoingQueue {
  public:
    static constexpr std::uint64_t defaultBytesAtMost = std::uint64_t{1} << 30;
    static constexpr std::uint32_t longestEntry = queue_file::longestEntry;

    // Opens the queue kept in folder, made when missing, with what an earlier run left in it:
    // its whole entries from its head on; damaged ones passed over and counted; a head that
    // is damaged or cannot be taken at its word sends everything again rather than lose a
    // thing. Throws FileError.
    explicit OutgoingQueue(const std::filesystem::path& folder,
                           std::uint64_t bytesAtMost = defaultBytesAtMost);
    ~OutgoingQueue();
    OutgoingQueue(const OutgoingQueue&) = delete;
    OutgoingQueue& operator=(const OutgoingQueue&) = delete;

    // Appends an entry (never empty); when the queue would pass its bound, its oldest entries
    // are dropped first. Throws FileError (a full disk): the entry is then not kept.
    void push(std::string_view entry);
    // The next entry not yet sent, moving the cursor on; nothing when all were sent.
    std::optional<std::string> nextToSend();
    // All that waits is to be sent again from the head (a new connection).
    void sendAgainFromHead();
    // The count oldest entries were acknowledged: they leave the queue, their files with them
    // once wholly acknowledged. Throws FileError when where the head stands cannot be kept.
    void acknowledge(std::uint64_t count);

    // The last entry pushed, in this run or an earlier one, acknowledged or not; nothing when
    // the queue never held one or it no longer checks.
    std::optional<std::string> newest() const;

    // Entries waiting to be acknowledged, and of them those sent.
    std::uint64_t size() const { return waiting_; }
    std::uint64_t sent() const { return sent_; }
    // Entries dropped since the queue was opened because it was full.
    std::uint64_t dropped() const { return dropped_; }
    std::uint64_t bytes() const { return bytes_; }
    // Entries not yet acknowledged that the queue found damaged when it was opened, and passed
    // over: at least so many, or exactly so many when damagedExactly().
    std::uint64_t damaged() const { return damaged_; }
    bool damagedExactly() const { return damagedExactly_; }
    // The head was damaged, or stood where no entry is: all the queue held is sent again.
    bool headDamaged() const { return headDamaged_; }

  private:
    struct Segment {
        std::uint64_t first = 0;  // the sequence number of its first entry
        std::uint64_t count = 0;  // entries, whole and damaged
        std::uint64_t whole = 0;
        std::uint64_t bytes = 0;  // what it holds, damaged stretches too
        std::vector<queue_file::DamagedStretch> damaged;
        std::filesystem::path path;
        std::unique_ptr<RecordReader> reader;
    };
    // A place in the queue: an entry's segment, where it begins there, its sequence number, and
    // how many whole entries of its segment come before it.
    struct Place {
        std::size_t segment = 0;
        std::uint64_t offset = 0;
        std::uint64_t sequence = 0;
        std::uint64_t index = 0;
    };

    void openSegments();
    void placeHead(const QueueHead& head);
    bool placeHeadAt(std::size_t segment, std::uint64_t offset, std::uint64_t sequence);
    void placeHeadBySequence(std::uint64_t sequence);
    void countDamagedFromHead();
    void startSegment();
    void dropOldestSegment();
    void removeFront();
    // A place on a damaged stretch stands past it; one at the end of a segment stands at the
    // start of the next, when there is one.
    void settle(Place& place) const;
    void moveOn(Place& place) const;
    const queue_file::DamagedStretch* damagedAt(const Segment& segment, std::uint64_t offset) const;
    std::optional<std::string> entryAt(const Place& place) const;
    void keepHead();

    std::filesystem::path folder_;
    std::uint64_t bytesAtMost_;
    std::uint64_t segmentBytes_;
    std::deque<Segment> segments_;
    std::unique_ptr<NewFile> tail_;
    Place head_;
    Place cursor_;
    std::uint64_t tailSequence_ = 0;  // the next entry's
    // Where the newest whole entry begins: its segment's first sequence number and its offset.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> newest_;
    std::uint64_t waiting_ = 0;
    std::uint64_t sent_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t damaged_ = 0;
    bool damagedExactly_ = true;
    bool headDamaged_ = false;
};

}  // namespace kelvaro
