// `kelvaro-cli show data`: the reading of a recording at or before a time, as the Data screen
// would show it, as one JSON document.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kelvaro::cli {

extern const char* const showDataUsage;

// args are the words after "data". Returns 0, or 2 with a message on err.
int runShowData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kelvaro::cli
