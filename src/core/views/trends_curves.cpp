#include "views/trends_curves.h"

#include <algorithm>

namespace kelvaro {

namespace {

// The whole seconds of column k: from + ceil(k * length / width) up to the next column's start.
class ColumnTimes {
  public:
    ColumnTimes(std::int64_t from, std::int64_t to, std::size_t width)
        : from_(from), length_(to - from), width_(static_cast<std::int64_t>(width)) {}
    std::int64_t start(std::size_t column) const {
        const std::int64_t k = static_cast<std::int64_t>(column);
        return from_ + (k * length_ + width_ - 1) / width_;
    }
    std::int64_t end(std::size_t column) const { return start(column + 1); }

  private:
    std::int64_t from_;
    std::int64_t length_;
    std::int64_t width_;
};

// Whether the readings of the two columns (before and after, with none between) are at most
// gapSeconds apart; the store is asked only when the columns' bounds leave it open.
bool joins(const ReadingsStore& store, const ColumnTimes& times, std::size_t before,
           std::size_t after, std::int64_t gapSeconds) {
    const std::int64_t nearest = times.start(after) - (times.end(before) - 1);
    const std::int64_t farthest = (times.end(after) - 1) - times.start(before);
    if (nearest > gapSeconds) {
        return false;
    }
    if (farthest <= gapSeconds) {
        return true;
    }
    const auto last = store.lastIn(times.start(before), times.end(before));
    const auto first = store.firstIn(times.start(after), times.end(after));
    return last && first && first->time - last->time <= gapSeconds;
}

}  // namespace

std::vector<TrendsCurve> trendsCurves(const ReadingsStore& store,
                                      const std::vector<std::size_t>& series, std::int64_t from,
                                      std::int64_t to, std::size_t width, std::int64_t gapSeconds) {
    const auto cells = store.columns(series, from, to, width);
    const ColumnTimes times(from, to, width);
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
            const bool joined = !curve.points.empty() &&
                                joins(store, times, curve.points.back().column, k, gapSeconds);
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
    const std::uint64_t count = std::min<std::uint64_t>(store.size(), 65);
    std::vector<std::int64_t> spacings;
    for (std::uint64_t i = store.size() - count + 1; i < store.size(); ++i) {
        spacings.push_back(store.at(i).time - store.at(i - 1).time);
    }
    if (spacings.empty()) {
        return 1;
    }
    std::nth_element(spacings.begin(), spacings.begin() + std::ssize(spacings) / 2, spacings.end());
    return std::max<std::int64_t>(1, spacings[spacings.size() / 2]);
}

}  // namespace kelvaro
