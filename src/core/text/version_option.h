// Every program answers --version with its name, version and build day on standard output.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "version.h"

namespace kelvaro {

inline bool asksForVersion(const std::vector<std::string>& words) {
    return std::find(words.begin(), words.end(), "--version") != words.end();
}

// "kelvaro-cli 1.1 (built 2026-12-17)".
inline std::string versionLine(std::string_view program) {
    return std::string(program) + " " + std::string(programVersion) + " (built " +
           std::string(buildDate) + ")";
}

}  // namespace kelvaro
