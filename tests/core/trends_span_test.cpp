// The Trends screen's span under the user's moves, while the run goes on.
#include <gtest/gtest.h>

#include "views/trends_span.h"

namespace kelvaro {
namespace {

struct Expected {
    std::int64_t from;
    std::int64_t to;
    bool following;
};

// The step's text tells which call failed, as the line reported is the same for all of them.
void expectSpan(const TrendsSpan& span, Expected expected, const char* step) {
    EXPECT_EQ(span.from(), expected.from) << step;
    EXPECT_EQ(span.to(), expected.to) << step;
    EXPECT_EQ(span.following(), expected.following) << step;
}

TEST(TrendsSpan, FollowsTheEndUntilMovedBackAndAgainWhenBroughtBack) {
    TrendsSpan span;
    span.runIs(0, 3600);
    expectSpan(span, {0, 3600, true}, "the whole run at first");
    span.runIs(0, 3700);
    expectSpan(span, {0, 3700, true}, "the whole run grows with it");
    // Half of 3700 is 1850, and 1.0 holds the right end in place, so the span still touches the
    // run's end and goes on following it.
    span.zoom(0.5, 1.0);
    expectSpan(span, {1850, 3700, true}, "zoomed at the right end: still following");
    span.runIs(0, 3800);
    expectSpan(span, {1950, 3800, true}, "a following span moves with the end");
    span.pan(-100);
    expectSpan(span, {1850, 3700, false}, "panned back: it stays");
    span.runIs(0, 3900);
    expectSpan(span, {1850, 3700, false}, "and the run goes on without it");
    // The move is cut at the run's end and the length kept: 3900 - 1850 = 2050.
    span.pan(10'000);
    expectSpan(span, {2050, 3900, true}, "panned to the end: following again");
    span.pan(-10'000);
    expectSpan(span, {0, 1850, false}, "a pan stops at the run's start");
    span.follow();
    expectSpan(span, {2050, 3900, true}, "End: back to the end, same length");
    span.showWholeRun();
    expectSpan(span, {0, 3900, true}, "Home: the whole run");
}

TEST(TrendsSpan, ZoomKeepsTheTimeUnderThePointerAndStaysWithinItsBounds) {
    TrendsSpan span;
    span.runIs(1000, 2000);
    span.zoom(0.25, 0.5);
    expectSpan(span, {1375, 1625, false}, "around the middle");
    // The length halves from 250 to 125, and a fifth of that is 25, so the span starts at 1425 -
    // 25 = 1400.
    span.zoom(0.5, 0.2);  // the time at a fifth, 1425, stays at a fifth
    expectSpan(span, {1400, 1525, false}, "around the pointer");
    span.zoom(0.0001, 0.5);
    EXPECT_EQ(span.length(), TrendsSpan::shortestSeconds);
    span.zoom(1000, 0.5);
    expectSpan(span, {1000, 2000, true}, "never wider than the run");
}

TEST(TrendsSpan, AShortSpanIsWidenedAroundItsMiddle) {
    TrendsSpan span;
    span.runIs(0, 3600);
    span.show(100, 103);
    expectSpan(span, {97, 107, false}, "three seconds shown as ten around them");
    span.show(3595, 3600);
    expectSpan(span, {3590, 3600, true}, "at the end: following");
    TrendsSpan young;
    young.runIs(50, 53);
    expectSpan(young, {50, 53, true}, "a run of three seconds fills the chart");
    young.zoom(0.1, 0.5);
    expectSpan(young, {50, 53, true}, "and stays whole when zoomed in");
    young.runIs(50, 56);
    expectSpan(young, {50, 56, true}, "growing with its readings");
    young.runIs(50, 70);
    young.zoom(0.1, 1.0);
    expectSpan(young, {60, 70, true}, "ten seconds at least once the run is longer");
}

}  // namespace
}  // namespace kelvaro
