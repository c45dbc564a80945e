// `kelvaro-cli show trends`: reads a readings CSV into the readings store and prints what the
// Trends screen computes for a span: each series reduced to the chart's columns, the time axis's
// ticks, and the limit events.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kelvaro::cli {

extern const char* const showTrendsUsage;

// args are the words after "trends". Returns 0, or 2 with a message on err.
int runShowTrends(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kelvaro::cli
