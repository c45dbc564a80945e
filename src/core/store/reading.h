// One frame's readings as the readings store keeps them: the moment, the wiring, and for each
// line (three phases and their sum) the values of the readings CSV, each as a whole number of
// its step (tenths of a volt, whole watts), so that what is kept is exactly what was decoded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "acquisition/frame_parser.h"
#include "text/local_time.h"

namespace kelvaro {

inline constexpr std::size_t readingLines = 4;
inline constexpr std::size_t readingColumns = 12;
// phase1, phase2, phase3, sum
inline constexpr std::array<std::string_view, readingLines> readingLineNames = {"phase1", "phase2",
                                                                                "phase3", "sum"};

struct ReadingColumn {
    std::string_view name;  // as in the readings CSV's header: "voltage_V"
    std::string_view unit;  // "V"
    int decimals;           // 1: kept in tenths
};

// In the order of the readings CSV.
inline constexpr std::array<ReadingColumn, readingColumns> readingColumnsInfo = {{
    {"voltage_V", "V", 1},
    {"current_A", "A", 1},
    {"angle_deg", "°", 0},
    {"line_voltage_V", "V", 1},
    {"line_angle_deg", "°", 0},
    {"active_power_W", "W", 0},
    {"reactive_power_var", "var", 0},
    {"active_power_avg_W", "W", 0},
    {"reactive_power_avg_var", "var", 0},
    {"active_energy_Wh", "Wh", 0},
    {"reactive_energy_varh", "varh", 0},
    {"averaging_s", "s", 0},
}};

// The index of the column of that name, or nothing.
std::optional<std::size_t> readingColumnNamed(std::string_view name);
// How many of the column's steps make one of its unit: 10 for tenths, else 1.
inline double stepsPerUnit(std::size_t column) {
    return readingColumnsInfo[column].decimals == 1 ? 10.0 : 1.0;
}
// The value in the column's unit: 2308 tenths are 230.8 V.
double inUnit(std::int64_t steps, std::size_t column);

// A line and a column: one curve of the Trends screen.
struct SeriesKey {
    std::size_t line = 0;
    std::size_t column = 0;
    bool operator==(const SeriesKey&) const = default;
};
inline constexpr std::size_t seriesCount = readingLines * readingColumns;
inline std::size_t seriesIndex(SeriesKey key) {
    return key.line * readingColumns + key.column;
}

struct StoredReading {
    std::int64_t time = 0;  // seconds since 1970 (UTC)
    int utcOffsetMinutes = 0;
    char wiring = 'S';  // S, D or M as the device sends it
    // Nothing where the device does not measure the value.
    std::array<std::optional<std::int64_t>, seriesCount> values{};

    std::optional<std::int64_t> value(SeriesKey key) const { return values[seriesIndex(key)]; }
    bool operator==(const StoredReading&) const = default;
};

// The frame's readings as the readings CSV writes them: the line values only in delta wiring,
// no powers or energies on the second delta line.
StoredReading storedReadingOf(const FrameRecords& records, const LocalTime& pollTime);

}  // namespace kelvaro
