// Local wall-clock time, and the clock that gives it; tests pass a fixed clock.
#pragma once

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

    bool operator==(const LocalTime&) const = default;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

// The machine's local time.
class SystemClock : public Clock {
  public:
    LocalTime now() const override;
};

class FixedClock : public Clock {
  public:
    explicit FixedClock(LocalTime time) : time_(time) {}
    LocalTime now() const override { return time_; }

  private:
    LocalTime time_;
};

}  // namespace kelvaro
