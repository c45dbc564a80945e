/*
 * Checks rounding to one decimal in two ways: against a table of picked values, and against a slow
 * reference that rounds the decimal digits as text. The reference works on the magnitude and puts
 * the sign back at the end, so halves go away from zero on both sides. The sweeps ask for exact
 * equality, since both ways must land on the same double.
 */
#include "acquisition/one_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace kelvaro {
namespace {

struct RoundCase {
    double x;
    double rounded;

    friend void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.x; }
};

class OneDecimal : public testing::TestWithParam<RoundCase> {};

TEST_P(OneDecimal, RoundsTheExactBinaryValueWithHalvesAwayFromZero) {
    const double r = roundToOneDecimal(GetParam().x);
    EXPECT_EQ(r, GetParam().rounded) << GetParam().x;
    // -0.0 == 0.0 holds, so only the sign bit shows that -0.04 rounds to -0.0.
    EXPECT_EQ(std::signbit(r), std::signbit(GetParam().rounded));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneDecimal,
    testing::Values(RoundCase{230.1, 230.1}, RoundCase{400.0 / std::sqrt(3.0), 230.9},
                    RoundCase{400.3 / std::sqrt(3.0), 231.1}, RoundCase{0.25, 0.3},
                    RoundCase{-0.25, -0.3}, RoundCase{0.75, 0.8}, RoundCase{2.5, 2.5},
                    // 0.35 is stored a little below 0.35, and 0.45 a little above.
                    RoundCase{0.35, 0.3}, RoundCase{0.45, 0.5}, RoundCase{-0.04, -0.0},
                    RoundCase{0.0, 0.0}, RoundCase{1e21, 1e21}, RoundCase{-3e22, -3e22},
                    RoundCase{0x1p52 + 1.0, 0x1p52 + 1.0},
                    RoundCase{0x1p50 + 0.25, 1125899906842624.3},
                    RoundCase{-(0x1p50 + 0.75), -1125899906842624.8},
                    RoundCase{0x1p51 + 0.5, 2251799813685248.5}));

// The same rounding done on the exact decimal expansion that printf writes.
double referenceRounding(double x) {
    // A double has at most 1074 fraction digits, so 1100 lose nothing. That leaves 98 characters
    // for the integer part, of which the sweeps need at most 21.
    char digits[1200];
    std::snprintf(digits, sizeof digits, "%.1100f", std::fabs(x));
    std::string text(digits);
    const auto point = text.find('.');
    std::string kept = text.substr(0, point + 2);
    const std::string rest = text.substr(point + 2);
    if (rest[0] >= '5') {
        // Round the kept digits up by one tenth.
        std::size_t i = kept.size();
        while (i-- > 0) {
            if (kept[i] == '.') {
                continue;
            }
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
        // If the carry ran past the first digit, the loop's last decrement has wrapped i around.
        // 9.97 keeps 9.9, which turns into 0.0 and gets a 1 in front to give 10.0.
        if (i == static_cast<std::size_t>(-1)) {
            kept.insert(kept.begin(), '1');
        }
    }
    const double magnitude = std::strtod(kept.c_str(), nullptr);
    return std::signbit(x) ? -magnitude : magnitude;
}

TEST(OneDecimal, AgreesWithTheExactDecimalExpansion) {
    std::mt19937_64 random(20240502);
    std::uniform_real_distribution<double> exponent(-8.0, 20.5);
    for (int i = 0; i < 20000; ++i) {
        const double x = (i % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent(random));
        ASSERT_EQ(roundToOneDecimal(x), referenceRounding(x)) << x;
    }
    for (int tenths = -50000; tenths <= 50000; ++tenths) {
        const double x = tenths / 10.0 / std::sqrt(3.0);
        ASSERT_EQ(roundToOneDecimal(x), referenceRounding(x)) << x;
        // Quarters are exact in binary, so the odd ones are true ties: 1 / 4.0 is 0.25 and must go
        // to 0.3.
        const double quarter = tenths / 4.0;
        ASSERT_EQ(roundToOneDecimal(quarter), referenceRounding(quarter)) << quarter;
    }
}

}  // namespace
}  // namespace kelvaro
