/*
 * Checks valueTicks, which picks evenly spaced round values inside a range and gives them both as
 * numbers and as text with one decimal. A table of ranges fixes the exact labels, and two plain
 * tests cover ranges without extent and the pairing of the two lists.
 */
#include "views/value_ticks.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

struct TickCase {
    double low;
    double high;
    // Compared as a whole, so count, order and decimals must all match. For 227 to 236 the step is
    // 2 and the first tick is 228, the first multiple inside the range.
    std::vector<std::string> labels;
};

class ValueTicksOf : public testing::TestWithParam<TickCase> {};

TEST_P(ValueTicksOf, AreTheNiceNumbersWithinTheRange) {
    EXPECT_EQ(valueTicks(GetParam().low, GetParam().high).labels, GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueTicksOf,
    testing::Values(TickCase{229, 231, {"229.0", "229.5", "230.0", "230.5", "231.0"}},
                    TickCase{0, 10, {"0.0", "2.5", "5.0", "7.5", "10.0"}},
                    TickCase{227, 236, {"228.0", "230.0", "232.0", "234.0", "236.0"}},
                    TickCase{-121, 36, {"-120.0", "-80.0", "-40.0", "0.0"}},
                    TickCase{-1, 1, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
                    TickCase{4, 6, {"4.0", "4.5", "5.0", "5.5", "6.0"}}));

TEST(ValueTicks, AreEmptyForARangeThatIsNone) {
    EXPECT_TRUE(valueTicks(5, 5).values.empty());
    EXPECT_TRUE(valueTicks(6, 5).values.empty());
}

TEST(ValueTicks, ValuesAndLabelsGoTogether) {
    const ValueTicks ticks = valueTicks(1139, 1301);
    // The loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(ticks.values.empty());
    ASSERT_EQ(ticks.values.size(), ticks.labels.size());
    for (double value : ticks.values) {
        EXPECT_GE(value, 1139);
        EXPECT_LE(value, 1301);
    }
}

}  // namespace
}  // namespace kelvaro
