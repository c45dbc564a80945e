// The statistics of a span of the Trends screen: for each curve shown, its minimum and maximum
// with the time each was first reached and its mean, and for the device's energy counters their
// change over the span; as numbers, and as the text that "Copy" puts on the clipboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/readings_store.h"

namespace kelvaro {

struct SeriesStatistics {
    std::size_t series = 0;
    double min = 0;
    std::int64_t minTime = 0;
    double max = 0;
    std::int64_t maxTime = 0;
    double mean = 0;
    std::uint64_t count = 0;
    // Energies only: the last reading's counter less the first's.
    std::optional<double> change;
};

struct SpanStatistics {
    std::int64_t from = 0;
    std::int64_t to = 0;  // excluded
    // The curves that have readings in the span, in the order asked.
    std::vector<SeriesStatistics> series;
};

// Throws std::invalid_argument unless to > from, and StoreDamaged.
SpanStatistics spanStatistics(const ReadingsStore& store, const std::vector<std::size_t>& series,
                              std::int64_t from, std::int64_t to);

// "Span 2026-12-17 14:00:00 to 2026-12-17 15:00:00 (1 h 0 min 0 s)", then a line a curve:
// "phase1 voltage_V: min 229.3 V at 2026-12-17 14:05:07, max 231.0 V at 2026-12-17 14:31:12,
// mean 230.12 V (3,600 readings)", and for an energy "phase1 active_energy_Wh: change 1234 Wh";
// a line voltage with its legend's name: "phase2 line_voltage_V (U13): min ...".
std::string statisticsText(const SpanStatistics& statistics);

// A value in its column's unit as the readings CSV writes it: "230.8", "1200".
std::string readingValueText(double value, std::size_t column);
// "2026-12-17 14:03:07", in the machine's zone; with its offset, "2026-10-25 02:30:00 +01:00",
// in the hour that a change of the offset repeats.
std::string dateTimeText(std::int64_t moment);

// "1 h 2 min 5 s", "3 days 4 h 0 min 0 s", "12 s".
std::string durationText(std::int64_t seconds);

}  // namespace kelvaro
