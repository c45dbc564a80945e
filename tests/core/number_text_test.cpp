/*
 * Checks the text written for numbers, with a table of doubles and a few 64-bit integers. Each
 * table row pairs a value with its exact expected text, and one parameterized test compares the
 * two. The type of the argument decides the form, so the integer cases name std::int64_t outright.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvaro {
namespace {

struct RealCase {
    double value;
    const char* text;

    friend void PrintTo(const RealCase& c, std::ostream* os) { *os << c.text; }
};

class RealNumberText : public testing::TestWithParam<RealCase> {};

TEST_P(RealNumberText, IsTheShortestFormWithAFractionDigit) {
    EXPECT_EQ(numberText(GetParam().value), GetParam().text);
}

// The rows sit on both sides of where the notation changes: 1e-6 is written out as 0.000001 but
// 1e-7 takes an exponent, and 1e20 is written out while 1e21 becomes 1e+21.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealNumberText,
    testing::Values(RealCase{230.0, "230.0"}, RealCase{0.25, "0.25"}, RealCase{-1.5, "-1.5"},
                    RealCase{230.1, "230.1"}, RealCase{0.0, "0.0"}, RealCase{-0.0, "-0.0"},
                    RealCase{0.1 + 0.2, "0.30000000000000004"}, RealCase{1e-7, "1e-7"},
                    RealCase{1.5e-7, "1.5e-7"}, RealCase{-2.5e-10, "-2.5e-10"},
                    RealCase{1e-6, "0.000001"}, RealCase{1.25e-5, "0.0000125"},
                    RealCase{1e21, "1e+21"}, RealCase{1.5e300, "1.5e+300"},
                    RealCase{1e20, "100000000000000000000.0"},
                    RealCase{123456789012345680000.0, "123456789012345680000.0"},
                    RealCase{5e-324, "5e-324"},
                    RealCase{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
                    RealCase{std::numeric_limits<double>::infinity(), "Infinity"},
                    RealCase{std::numeric_limits<double>::quiet_NaN(), "NaN"}));

TEST(IntegerNumberText, IsPlainDecimal) {
    EXPECT_EQ(numberText(std::int64_t{0}), "0");
    EXPECT_EQ(numberText(std::int64_t{-40}), "-40");
    EXPECT_EQ(numberText(std::int64_t{1234567}), "1234567");
    // The minimum has no positive counterpart in 64 bits, so negating it to write the digits after
    // a minus would overflow.
    EXPECT_EQ(numberText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

}  // namespace
}  // namespace kelvaro
