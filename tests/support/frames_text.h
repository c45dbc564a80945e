// Device frames for tests that do not decode them themselves, and storing one into a history.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "acquisition/frame_parser.h"

namespace kelvaro::test {

inline constexpr const char* starFrameText =
    "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
    "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
    "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
    "T,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n";

inline constexpr const char* deltaFrameText =
    "A,D,4000,52,20,1150,-300,1140,-310,987,-78,60\n"
    "B,D,4010,48,25,1050,-380,1045,-385,950,-80,60\n"
    "C,D,4020,50,30,1100,-350,1090,-355,970,-79,60\n"
    "T,D,4000,150,20,3300,-1030,3275,-1050,2907,-237,60\n";

inline void store(Phases& history, std::string_view frame) {
    saveThreePhasesData(history, std::vector<std::uint8_t>(frame.begin(), frame.end()));
}

}  // namespace kelvaro::test
