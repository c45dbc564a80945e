// Limits on the quantities the Trends screen draws, and the events they make: each excursion of
// a phase's readings beyond a limit, from the first reading beyond it to the last, with the
// extreme reached; only of the values the charts draw in the reading's wiring, so that every
// event shows on a chart with its limit. The sum line has no limits: a limit on a phase's current
// or power is not one on the total.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/readings_store.h"

namespace kelvaro {

// In the quantity's unit; a value equal to a limit is within it.
struct Limits {
    std::optional<double> low;
    std::optional<double> high;
    bool any() const { return low || high; }
};
using QuantityLimits = std::array<Limits, readingColumns>;

struct LimitEvent {
    std::size_t series = 0;
    bool above = true;  // beyond the high limit, else below the low one
    std::int64_t start = 0;
    std::int64_t end = 0;  // the time of the last reading beyond the limit
    double extreme = 0;    // the highest reading above, or the lowest below
    bool operator==(const LimitEvent&) const = default;
};

// "voltage_V=207:253", "current_A=:16", "voltage_V=207:": a column of the readings CSV and its
// limits, either left out. Throws std::invalid_argument, saying what is wrong with the text.
std::pair<std::size_t, Limits> parseLimitText(const std::string& text);
// The text parseLimitText reads back, for a column with a limit.
std::string limitText(std::size_t column, const Limits& limits);

// The events of the store's readings: all of them counted, the newest kept (a band the readings
// leave every second would make millions), ordered by start time.
struct LimitEvents {
    std::vector<LimitEvent> newest;
    std::uint64_t total = 0;
};
inline constexpr std::size_t eventsKept = 10'000;
LimitEvents limitEvents(const ReadingsStore& store, const QuantityLimits& limits,
                        std::size_t kept = eventsKept);

// The events of a store that goes on growing: the first catchUp scans it whole, each later one
// only the readings kept since, so that a live run costs a few readings a second. An excursion
// still going on at the newest reading counts as an event that ends there.
class LimitWatch {
  public:
    explicit LimitWatch(const QuantityLimits& limits, std::size_t kept = eventsKept);
    const QuantityLimits& limits() const { return limits_; }
    // Throws StoreDamaged.
    void catchUp(const ReadingsStore& store);
    LimitEvents events() const;
    std::uint64_t total() const { return total_ + openCount(); }
    // Grows with every reading beyond a limit: whether events() may have changed.
    std::uint64_t changes() const { return changes_; }

  private:
    struct Watched {
        std::size_t series = 0;
        std::int64_t low = 0;  // in steps
        std::int64_t high = 0;
        std::optional<LimitEvent> open;
        std::int64_t extreme = 0;  // in steps
    };
    void take(Watched& watched, std::int64_t time, std::int64_t value, char wiring);
    void close(Watched& watched);
    std::uint64_t openCount() const;

    QuantityLimits limits_;
    std::size_t kept_;
    std::vector<Watched> watched_;
    // The newest kept: a heap whose top is the earliest start.
    std::vector<LimitEvent> closed_;
    std::uint64_t total_ = 0;  // closed
    std::uint64_t seen_ = 0;   // readings of the store scanned
    std::uint64_t changes_ = 0;
};

// The same excursion, seen again: grown longer or further while it goes on, it keeps its line,
// its side and its start.
bool sameEvent(const LimitEvent& a, const LimitEvent& b);

// How a list of events, in start order, went from before to after as a watch catches up: the
// oldest dropped (beyond those kept), the newest added, the others the same events; nothing when
// after holds other events (new limits).
struct EventsChange {
    std::size_t dropped = 0;
    std::size_t added = 0;
};
std::optional<EventsChange> eventsChange(const std::vector<LimitEvent>& before,
                                         const std::vector<LimitEvent>& after);

// "phase1 voltage_V above its high limit from 2026-12-17 14:03:07 to 14:03:12 (5 s), up to
// 255.2 V"; "phase1 voltage_V above its high limit at 2026-12-17 14:03:07 (1 reading), up to
// 255.2 V" for one reading; a line voltage with its legend's name: "phase2 line_voltage_V (U13)"
std::string eventText(const LimitEvent& event);

}  // namespace kelvaro
