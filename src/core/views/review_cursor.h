// Where the review of a recording stands: a reading of its store, moved a reading at a time, to a
// time, or played on at a speed against a clock of milliseconds.
#pragma once

#include <cstdint>

#include "store/readings_store.h"

namespace kelvaro {

class ReviewCursor {
  public:
    // At the last reading of a store that holds one.
    explicit ReviewCursor(const ReadingsStore& store);

    std::uint64_t index() const { return index_; }
    // Each stops playing.
    void moveTo(std::uint64_t index);
    void step(std::int64_t readings);
    // The first reading at or after the time, or the last one.
    void jumpTo(std::int64_t time);

    // From the cursor, recorded time goes on speed seconds a second of the clock, from nowMs.
    // Playing from the last reading starts again at the first.
    void play(int speed, std::int64_t nowMs);
    void pause() { playing_ = false; }
    bool playing() const { return playing_; }
    int speed() const { return speed_; }
    // Moves to the last reading whose time play has reached; playing stops at the last one.
    // Whether the cursor moved.
    bool advance(std::int64_t nowMs);

  private:
    const ReadingsStore& store_;
    std::uint64_t index_ = 0;
    bool playing_ = false;
    int speed_ = 1;
    // Play's anchor: the recorded time (in ms) at the clock's time.
    std::int64_t startTimeMs_ = 0;
    std::int64_t startClockMs_ = 0;
};

}  // namespace kelvaro
