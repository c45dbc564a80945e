// What the timeline of an opened recording fills: the pixel columns over which readings came,
// from its first to its last; a gap, where no frame came for more than three frame periods, stays
// empty, as the Trends screen draws it.
#pragma once

#include <cstddef>
#include <vector>

#include "store/readings_store.h"

namespace kelvaro {

// For each of width columns over the store's first to last time, whether readings cover it.
// Throws StoreDamaged.
std::vector<bool> timelineCoverage(const ReadingsStore& store, std::size_t width);

}  // namespace kelvaro
