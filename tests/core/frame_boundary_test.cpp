/*
 * Checks the search for frame starts in a run of bytes. Markers are the line feeds and the letters
 * B, C and T, so a whole frame has seven after its A: four line feeds and three letters.
 * checkForLastTrameStart gives the offset of the last A with exactly seven, and the cutOff of
 * findFrameStarts that of an A with fewer; both are -1 when there is none.
 */
#include "acquisition/frame_boundary.h"

#include <gtest/gtest.h>

#include "frames.h"

namespace kelvaro {
namespace {

struct BoundaryCase {
    const char* name;
    std::string read;
    std::ptrdiff_t start;

    // GoogleTest finds this by its argument type and prints the case name instead of the object's
    // raw bytes.
    friend void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }
};

class LastFrameStart : public testing::TestWithParam<BoundaryCase> {};

TEST_P(LastFrameStart, IsTheAFollowedByExactlyOneFrameOfMarkers) {
    EXPECT_EQ(checkForLastTrameStart(test::bytesOf(GetParam().read)), GetParam().start);
}

const std::string frame = test::starFrame;
const std::ptrdiff_t frameSize = static_cast<std::ptrdiff_t>(frame.size());

// Counting stops at the next A: with "A,S,1\nB,S" behind a whole frame, the first A still has
// seven markers and offset 0 is found.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastFrameStart,
    testing::Values(BoundaryCase{"oneFrame", frame, 0},
                    BoundaryCase{"twoFrames", frame + frame, frameSize},
                    BoundaryCase{"garbageBefore", "xx\nB" + frame, 4},
                    BoundaryCase{"endsInsideTheNextFirstLine", frame + "A,S,23", 0},
                    BoundaryCase{"endsInTheSecondLineOfTheNext", frame + "A,S,1\nB,S", 0},
                    BoundaryCase{"cutFrame", frame.substr(0, 60), -1},
                    BoundaryCase{"frameWithoutItsFirstLetter", frame.substr(1), -1},
                    BoundaryCase{"empty", "", -1}, BoundaryCase{"noMarkers", "AAAA", -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct CutOffCase {
    const char* name;
    std::string read;
    std::ptrdiff_t cutOff;

    friend void PrintTo(const CutOffCase& c, std::ostream* os) { *os << c.name; }
};

class CutOffFrameStart : public testing::TestWithParam<CutOffCase> {};

TEST_P(CutOffFrameStart, IsTheLastAWithFewerThanSevenMarkersAfterIt) {
    EXPECT_EQ(findFrameStarts(test::bytesOf(GetParam().read)).cutOff, GetParam().cutOff);
}

// "A\nB\nC\nT\nB" has eight markers after its A, one more than a frame, so it is no cut-off frame
// either.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutOffFrameStart,
    testing::Values(CutOffCase{"cutFrame", frame.substr(0, 60), 0},
                    CutOffCase{"afterGarbage", "xx\nB" + frame.substr(0, 60), 4},
                    CutOffCase{"nextFirstLine", frame + "A,S,23", frameSize},
                    CutOffCase{"secondLineOfTheNext", frame + "A,S,1\nB,S", frameSize},
                    CutOffCase{"wholeFrameOnly", frame, -1},
                    CutOffCase{"tooManyMarkersAfterIt", "A\nB\nC\nT\nB", -1},
                    CutOffCase{"noA", "2301,52\n", -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvaro
