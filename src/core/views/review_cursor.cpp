/*
 * Keeps one index into the store; play ties recorded time to the clock, and advance moves the
 * index up to the time reached.
 */
#include "views/review_cursor.h"

#include <algorithm>

namespace kelvaro {

// Needs a store with a reading: size() - 1 would wrap on an empty one.
ReviewCursor::ReviewCursor(const ReadingsStore& store) : store_(store), index_(store.size() - 1) {}

void ReviewCursor::moveTo(std::uint64_t index) {
    index_ = std::min(index, store_.size() - 1);
    playing_ = false;
}

void ReviewCursor::step(std::int64_t readings) {
    // Signed, so that a step back from 0 clamps instead of wrapping.
    const auto last = static_cast<std::int64_t>(store_.size() - 1);
    moveTo(static_cast<std::uint64_t>(
        std::clamp(static_cast<std::int64_t>(index_) + readings, std::int64_t{0}, last)));
}

void ReviewCursor::jumpTo(std::int64_t time) {
    const auto stretches = store_.indicesIn(time, store_.lastTime() + 1);
    moveTo(stretches.empty() ? store_.size() - 1 : stretches.front().first);
}

void ReviewCursor::play(int speed, std::int64_t nowMs) {
    if (!playing_ && index_ + 1 == store_.size()) {
        index_ = 0;
    }
    playing_ = true;
    speed_ = speed;
    startTimeMs_ = store_.timeAt(index_) * 1000;
    startClockMs_ = nowMs;
}

bool ReviewCursor::advance(std::int64_t nowMs) {
    if (!playing_) {
        return false;
    }
    // Measured from play's anchor, so late calls lose nothing: at speed 60, 500 ms of clock make
    // 30,000 ms of recording.
    const std::int64_t reached = startTimeMs_ + (nowMs - startClockMs_) * speed_;
    const std::uint64_t from = index_;
    while (index_ + 1 < store_.size() && store_.timeAt(index_ + 1) * 1000 <= reached) {
        ++index_;
    }
    if (index_ + 1 == store_.size()) {
        playing_ = false;
    }
    return index_ != from;
}

}  // namespace kelvaro
