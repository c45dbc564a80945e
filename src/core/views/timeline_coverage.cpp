#include "views/timeline_coverage.h"

#include <algorithm>
#include <optional>

#include "views/trends_curves.h"

namespace kelvaro {

std::vector<bool> timelineCoverage(const ReadingsStore& store, std::size_t width) {
    std::vector<bool> covered(width, false);
    if (store.empty() || width == 0) {
        return covered;
    }
    const std::int64_t gap = 3 * framePeriodSeconds(store);
    std::vector<std::optional<TimeRange>> times;
    store.columns({0}, store.firstTime(), store.lastTime() + 1, width, &times);
    std::optional<std::pair<std::size_t, std::int64_t>> before;  // column, latest time
    for (std::size_t column = 0; column < times.size(); ++column) {
        if (!times[column]) {
            continue;
        }
        if (before && times[column]->first - before->second <= gap) {
            std::fill(covered.begin() + static_cast<std::ptrdiff_t>(before->first),
                      covered.begin() + static_cast<std::ptrdiff_t>(column), true);
        }
        covered[column] = true;
        before = {column, times[column]->last};
    }
    return covered;
}

}  // namespace kelvaro
