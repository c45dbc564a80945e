// What the four charts of the Trends screen draw: voltage (the line voltages in delta wiring),
// current, active power, and reactive power or the angle as chosen; each phase under its name
// and in its colour of the Fresnel diagram, the sum of the phases in black.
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

// For the wiring the device sends ('S', 'D' or 'M').
std::array<TrendsChart, trendsChartCount> trendsCharts(char wiring, FourthChart fourth);

// "Voltage (V)".
std::string titleWithUnit(const TrendsChart& chart);

}  // namespace kelvaro
