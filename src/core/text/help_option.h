// Every program and verb answers --help (or -h) with its usage on standard output.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace kelvaro {

inline bool asksForHelp(const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(),
                       [](const std::string& word) { return word == "--help" || word == "-h"; });
}

}  // namespace kelvaro
