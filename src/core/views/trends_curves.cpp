#include "views/trends_curves.h"

#include <algorithm>

namespace kelvaro {

std::vector<TrendsCurve> trendsCurves(const ReadingsStore& store,
                                      const std::vector<std::size_t>& series, std::int64_t from,
                                      std::int64_t to, std::size_t width, std::int64_t gapSeconds,
                                      std::vector<std::optional<TimeRange>>* columnTimes) {
    // Two points are joined when the latest reading of the one and the earliest of the other,
    // of any series, are close enough.
    std::vector<std::optional<TimeRange>> held;
    std::vector<std::optional<TimeRange>>& times = columnTimes != nullptr ? *columnTimes : held;
    times.clear();
    // Kept from one redraw to the next: the chart of a live run is made again every second.
    static thread_local std::vector<std::vector<ChartCell>> cells;
    store.columnsInto(series, from, to, width, cells, &times);
    const auto joinedTo = [&](std::size_t before, std::size_t after) {
        return times[after]->first - times[before]->last <= gapSeconds;
    };
    std::vector<TrendsCurve> curves;
    curves.reserve(series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        const std::size_t column = series[i] % readingColumns;
        TrendsCurve curve{series[i], {}};
        for (std::size_t k = 0; k < width; ++k) {
            const ChartCell& cell = cells[i][k];
            if (!cell) {
                continue;
            }
            const bool joined = !curve.points.empty() && joinedTo(curve.points.back().column, k);
            curve.points.push_back({k, inUnit(cell->min, column),
                                    static_cast<double>(cell->sum) /
                                        static_cast<double>(cell->count) / stepsPerUnit(column),
                                    inUnit(cell->max, column), cell->count, joined});
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

std::int64_t framePeriodSeconds(const ReadingsStore& store) {
    // 65 readings give 64 spacings; with no reading or just one the loop does not run.
    const std::uint64_t count = std::min<std::uint64_t>(store.size(), 65);
    std::vector<std::int64_t> spacings;
    for (std::uint64_t i = store.size() - count + 1; i < store.size(); ++i) {
        spacings.push_back(store.timeAt(i) - store.timeAt(i - 1));
    }
    if (spacings.empty()) {
        return 1;
    }
    // The median ignores a rare pause: of the spacings 1, 1, 1 and 60 the element at index 2 is 1.
    std::nth_element(spacings.begin(), spacings.begin() + std::ssize(spacings) / 2, spacings.end());
    return std::max<std::int64_t>(1, spacings[spacings.size() / 2]);
}

}  // namespace kelvaro
