// What the four charts of the Trends screen draw: voltage (the line voltages in delta wiring),
// current, active power, and reactive power or the angle as chosen; each phase the wiring
// measures under its name and in its colour of the Fresnel diagram, the sum of the phases in
// black.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro {

enum class FourthChart { reactivePower, angle };

struct TrendsCurveKey {
    std::size_t series = 0;
    std::string name;      // "V1", "U12", "ΣP"
    std::uint32_t colour;  // ARGB
};

struct TrendsChart {
    std::string title;  // "Voltage"
    std::string unit;   // "V"
    std::size_t column = 0;
    std::vector<TrendsCurveKey> curves;
};

inline constexpr std::size_t trendsChartCount = 4;

// For the wiring the device sends ('S', 'D' or 'M'; any other letter is single-phase, as the
// Data screen reads it): only the phases the wiring measures.
std::array<TrendsChart, trendsChartCount> trendsCharts(char wiring, FourthChart fourth);

// Whether the charts draw the series for readings of that wiring: the phases it measures, and
// in delta wiring the line voltages and their angles in place of the phases'.
bool trendsDraw(char wiring, std::size_t series);

// The legend's name of a series that a chart can draw: "V1", "U13" (phase 2's line voltage),
// "ΣP"; empty for the averages, energies and averaging time, which no chart draws.
std::string curveName(std::size_t series);

// "Voltage (V)".
std::string titleWithUnit(const TrendsChart& chart);

}  // namespace kelvaro
