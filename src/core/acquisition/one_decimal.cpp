#include "acquisition/one_decimal.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kelvaro {

namespace {

// Below this, ten times x stays under 2^52, where a double still tells the halves apart.
constexpr double exactTenfoldLimit = 0x1p48;
// From here on every double is a whole number.
constexpr double wholeNumbersFrom = 0x1p52;

// x * 10 is p + e exactly; rounding p alone is wrong only when p lies on a half and e
// tips the exact value off it.
double tenthsNearest(double x) {
    const double p = x * 10.0;
    const double e = std::fma(x, 10.0, -p);
    double r = std::round(p);  // halves away from zero
    const double rest = p - r;
    if (rest == 0.5 && e > 0.0) {
        r += 1.0;
    } else if (rest == -0.5 && e < 0.0) {
        r -= 1.0;
    }
    return r;
}

// Between 2^48 and 2^52 a double has at most four bits after the point, so its fraction
// times ten is exact; the decimal text is read back to get the nearest double.
double roundLargeToOneDecimal(double x) {
    double whole = std::trunc(x);
    double tenths = std::round((x - whole) * 10.0);
    if (std::fabs(tenths) == 10.0) {
        whole += tenths / 10.0;
        tenths = 0.0;
    }
    std::string text = std::to_string(static_cast<long long>(whole));
    text += '.';
    text += static_cast<char>('0' + static_cast<int>(std::fabs(tenths)));
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

double roundToOneDecimal(double x) {
    const double magnitude = std::fabs(x);
    if (!std::isfinite(x) || magnitude >= wholeNumbersFrom) {
        return x;
    }
    if (magnitude >= exactTenfoldLimit) {
        return roundLargeToOneDecimal(x);
    }
    // The integer r is exact, and dividing it by ten rounds correctly: the same double as
    // reading the text of r with a point before its last digit.
    const double r = tenthsNearest(x);
    const double result = r / 10.0;
    return result == 0.0 ? std::copysign(0.0, x) : result;
}

}  // namespace kelvaro
