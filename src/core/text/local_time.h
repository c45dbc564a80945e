// Local wall-clock time, and the clock that gives it; tests pass a fixed clock.
#pragma once

#include <cstdint>
#include <ctime>

namespace kelvaro {

// The parts of a moment in the machine's local time zone.
std::tm localParts(std::time_t moment);

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
    int utcOffsetMinutes = 0;  // east of UTC: +120 for 14:03 in Paris in summer

    bool operator==(const LocalTime&) const = default;
};

// A moment in the machine's local time zone, with its offset to UTC.
LocalTime localTimeOf(std::time_t moment);

// The moment as it read where its offset held: what a reading kept with its offset says.
LocalTime localTimeAtOffset(std::int64_t moment, int utcOffsetMinutes);

// Seconds since 1970 (UTC) of a local time with its offset.
std::int64_t unixSeconds(const LocalTime& time);

// The local time so many seconds after another, across days and daylight-saving changes.
LocalTime laterBy(const LocalTime& time, std::int64_t seconds);

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
    // The local time so many seconds from now.
    virtual LocalTime later(std::int64_t seconds) const { return laterBy(now(), seconds); }
    // Milliseconds on a clock that only moves forward: how long ago something happened, whatever
    // the wall clock does (daylight saving, a user setting the time).
    virtual std::int64_t steadyMs() const = 0;
};

// The machine's local time.
class SystemClock : public Clock {
  public:
    LocalTime now() const override;
    // From the moment itself: turning a local time back into one costs a search of the zone.
    LocalTime later(std::int64_t seconds) const override;
    std::int64_t steadyMs() const override;
};

// A clock that moves only when told to.
class FixedClock : public Clock {
  public:
    explicit FixedClock(LocalTime time, std::int64_t steadyMs = 0)
        : time_(time), steadyMs_(steadyMs) {}
    LocalTime now() const override { return time_; }
    std::int64_t steadyMs() const override { return steadyMs_; }
    void set(LocalTime time, std::int64_t steadyMs) {
        time_ = time;
        steadyMs_ = steadyMs;
    }

  private:
    LocalTime time_;
    std::int64_t steadyMs_;
};

}  // namespace kelvaro
