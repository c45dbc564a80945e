// Limits on the quantities the Trends screen draws, and the events they make: each excursion of
// a phase's readings beyond a limit, from the first reading beyond it to the last, with the
// extreme reached. The sum line has no limits: a limit on a phase's current or power is not one
// on the total.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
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

// The events of the store's readings: all of them counted, the newest kept (a band the readings
// leave every second would make millions), ordered by start time.
struct LimitEvents {
    std::vector<LimitEvent> newest;
    std::uint64_t total = 0;
};
inline constexpr std::size_t eventsKept = 10'000;
LimitEvents limitEvents(const ReadingsStore& store, const QuantityLimits& limits,
                        std::size_t kept = eventsKept);

// "phase1 voltage_V above its high limit from 2026-12-17 14:03:07 to 14:03:12 (5 s), up to
// 255.2 V"
std::string eventText(const LimitEvent& event);

}  // namespace kelvaro
