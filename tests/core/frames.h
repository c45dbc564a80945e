// Device frames for the tests, written as the device sends them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::test {

// The journal tests overwrite the four characters at index 4, so the first voltage must stay four
// digits wide and the line must keep starting with "A,S,".
inline const std::string starFrame =
    "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
    "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
    "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
    "T,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n";

inline const std::string deltaFrame =
    "A,D,4000,52,20,1150,-300,1140,-310,987,-78,10\n"
    "B,D,4000,48,20,1050,-380,1045,-385,950,-80,10\n"
    "C,D,4000,50,20,1100,-350,1090,-355,970,-79,10\n"
    "T,D,4000,150,20,3300,-1030,3275,-1050,2907,-237,10\n";

// Copies exactly the characters of the view, so no terminating null follows the last line feed.
inline std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace kelvaro::test
