// A device frame for tests that do not decode it themselves.
#pragma once

namespace kelvaro::test {

inline constexpr const char* starFrameText =
    "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
    "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
    "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
    "T,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n";

}  // namespace kelvaro::test
