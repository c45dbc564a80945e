#include "views/trends_charts.h"

#include <algorithm>

#include "store/reading.h"
#include "views/fresnel_diagram.h"

namespace kelvaro {

namespace {

constexpr std::uint32_t black = 0xFF000000;

// The phases a wiring measures: the device fills the lines of phases 2 and 3 with zeros in
// single-phase wiring, and leaves the powers of the second line empty in delta wiring.
std::vector<std::size_t> linesOf(char wiring, std::size_t column) {
    if (wiring != 'S' && wiring != 'D') {
        return {0};
    }
    const bool power = column >= 5;
    if (wiring == 'D' && power) {
        return {0, 2};
    }
    return {0, 1, 2};
}

TrendsChart chartOf(std::string title, std::size_t column, char wiring, bool withSum) {
    TrendsChart chart{std::move(title), std::string(readingColumnsInfo[column].unit), column, {}};
    for (const std::size_t line : linesOf(wiring, column)) {
        chart.curves.push_back({seriesIndex({line, column}), curveName(seriesIndex({line, column})),
                                phaseColour(static_cast<int>(line) + 1)});
    }
    if (withSum) {
        chart.curves.push_back(
            {seriesIndex({3, column}), curveName(seriesIndex({3, column})), black});
    }
    return chart;
}

}  // namespace

std::string curveName(std::size_t series) {
    const std::size_t line = series / readingColumns;
    const std::size_t column = series % readingColumns;
    // The line voltages as the Data, Graphs and Fresnel screens name them: phase 2's record
    // holds U13 and phase 3's U32.
    if (column == 3) {
        static constexpr std::array<const char*, 3> lineVoltages = {"U12", "U13", "U32"};
        return line < 3 ? lineVoltages[line] : "ΣU";
    }
    static constexpr std::array<const char*, 7> letters = {"V", "I", "φ", "U", "φ", "P", "Q"};
    if (column >= letters.size()) {
        return "";
    }
    const std::string letter = letters[column];
    return line < 3 ? letter + std::to_string(line + 1) : "Σ" + letter;
}

bool trendsDraw(char wiring, std::size_t series) {
    const std::size_t line = series / readingColumns;
    const std::size_t column = series % readingColumns;
    if (wiring == 'D' && (column == 0 || column == 2)) {
        return false;
    }
    if (line == 3) {
        return true;
    }
    const std::vector<std::size_t> lines = linesOf(wiring, column);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::array<TrendsChart, trendsChartCount> trendsCharts(char wiring, FourthChart fourth) {
    const bool delta = wiring == 'D';
    // The line voltages and the angles to them are the ones a delta device measures.
    TrendsChart voltage =
        delta ? chartOf("Line voltage", 3, wiring, false) : chartOf("Voltage", 0, wiring, false);
    TrendsChart fourthChart = fourth == FourthChart::reactivePower
                                  ? chartOf("Reactive power", 6, wiring, true)
                                  : chartOf("Angle", delta ? 4 : 2, wiring, false);
    return {std::move(voltage), chartOf("Current", 1, wiring, false),
            chartOf("Active power", 5, wiring, true), std::move(fourthChart)};
}

std::string titleWithUnit(const TrendsChart& chart) {
    return chart.title + " (" + chart.unit + ")";
}

}  // namespace kelvaro
