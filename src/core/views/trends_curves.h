// The curves of a chart of the Trends screen, one point a pixel column: the minimum, mean and
// maximum of the readings that fall in the column (a band when there are several, so that no
// spike is hidden by thinning; the reading itself when there is one), and whether a line joins
// the point to the one before: never across a gap in the readings, where no frame came for more
// than three frame periods.
#pragma once

#include <cstdint>
#include <vector>

#include "store/readings_store.h"

namespace kelvaro {

struct CurvePoint {
    std::size_t column = 0;
    double min = 0;  // in the series' unit
    double mean = 0;
    double max = 0;
    std::uint64_t count = 0;
    bool joined = false;  // to the point before
    bool operator==(const CurvePoint&) const = default;
};

struct TrendsCurve {
    std::size_t series = 0;
    std::vector<CurvePoint> points;  // the columns that hold readings of the series
};

// The span from..to (to excluded) over width columns, as ReadingsStore::columns splits it; a
// point joins the one before when the readings between them are at most gapSeconds apart.
// When columnTimes is given, it gets the times of each column's earliest and latest reading, as
// ReadingsStore::columns gives them. Throws std::invalid_argument unless to > from and
// width > 0, and StoreDamaged.
std::vector<TrendsCurve> trendsCurves(const ReadingsStore& store,
                                      const std::vector<std::size_t>& series, std::int64_t from,
                                      std::int64_t to, std::size_t width, std::int64_t gapSeconds,
                                      std::vector<std::optional<TimeRange>>* columnTimes = nullptr);

// The device's time between frames, as the newest readings show it: the median of their
// spacings, a second at least.
std::int64_t framePeriodSeconds(const ReadingsStore& store);

}  // namespace kelvaro
