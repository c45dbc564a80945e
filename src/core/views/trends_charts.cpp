/*
 * Describes the four charts without reading a value: which series each curve draws, under what
 * name and in what colour. trendsCharts picks the columns from the wiring and the chosen fourth
 * chart and has chartOf fill in each one, in the fixed order voltage, current, active power,
 * fourth.
 */
#include "views/trends_charts.h"

#include "store/reading.h"
#include "views/fresnel_diagram.h"

namespace kelvaro {

namespace {

constexpr std::uint32_t black = 0xFF000000;

TrendsChart chartOf(std::string title, std::size_t column,
                    const std::array<std::string, 3>& phaseNames, const std::string& sumName) {
    TrendsChart chart{std::move(title), std::string(readingColumnsInfo[column].unit), column, {}};
    for (std::size_t line = 0; line < 3; ++line) {
        chart.curves.push_back({seriesIndex({line, column}), phaseNames[line],
                                phaseColour(static_cast<int>(line) + 1)});
    }
    if (!sumName.empty()) {
        chart.curves.push_back({seriesIndex({3, column}), sumName, black});
    }
    return chart;
}

}  // namespace

std::array<TrendsChart, trendsChartCount> trendsCharts(char wiring, FourthChart fourth) {
    // Any wiring but 'D' gets the plain voltages, and column 2 for the angle.
    const bool delta = wiring == 'D';
    // The line voltages and the angles to them are the ones a delta device measures.
    TrendsChart voltage = delta ? chartOf("Line voltage", 3, {"U12", "U23", "U31"}, "")
                                : chartOf("Voltage", 0, {"V1", "V2", "V3"}, "");
    TrendsChart fourthChart = fourth == FourthChart::reactivePower
                                  ? chartOf("Reactive power", 6, {"Q1", "Q2", "Q3"}, "ΣQ")
                                  : chartOf("Angle", delta ? 4 : 2, {"φ1", "φ2", "φ3"}, "");
    return {std::move(voltage), chartOf("Current", 1, {"I1", "I2", "I3"}, ""),
            chartOf("Active power", 5, {"P1", "P2", "P3"}, "ΣP"), std::move(fourthChart)};
}

std::string titleWithUnit(const TrendsChart& chart) {
    return chart.title + " (" + chart.unit + ")";
}

}  // namespace kelvaro
