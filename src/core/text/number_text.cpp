/*
 * Formats whole and floating-point values as decimal text. For a double, NaN, the infinities and
 * zero are answered first. The magnitude of any other value goes through shortestDigits, which
 * separates the digits from the place of the point, and then into exponent or positional form,
 * with the sign put back in front.
 */
#include "text/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace kelvaro {

std::string numberText(std::int64_t value) {
    return std::to_string(value);
}

namespace {

// The shortest round-trip digits of |value| and its decimal exponent n, such that
// |value| = 0.d1d2d3... * 10^n.
struct ShortestDigits {
    std::string digits;
    int pointPosition;
};

ShortestDigits shortestDigits(double magnitude) {
    std::array<char, 32> buffer{};
    // Without a precision, to_chars gives the fewest digits that read back as the same value:
    // 230.0 becomes "2.3e+02".
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                         std::chars_format::scientific);
    (void)ec;  // 32 characters always hold a double in scientific form
    const std::string_view text(buffer.data(), end);
    const auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    const auto expText = text.substr(e + 1);
    // from_chars does not accept a plus, so it is stepped over; a minus is read with the number.
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0),
                    expText.data() + expText.size(), exponent);
    // One more than the printed exponent, as the point moves before the first digit: 2.3e+02 is
    // 0.23 * 10^3.
    return {digits, exponent + 1};
}

std::string exponentForm(const ShortestDigits& d) {
    std::string text(1, d.digits.front());
    if (d.digits.size() > 1) {
        text += '.';
        text.append(d.digits, 1);
    }
    const int exponent = d.pointPosition - 1;
    text += exponent < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(exponent));
    return text;
}

std::string positionalForm(const ShortestDigits& d) {
    const int k = static_cast<int>(d.digits.size());
    const int n = d.pointPosition;
    // Digits "25" with n = -1 give "0.025".
    if (n <= 0) {
        return "0." + std::string(static_cast<std::size_t>(-n), '0') + d.digits;
    }
    // Digits "23" with n = 3 need one zero and give "230.0".
    if (n >= k) {
        return d.digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
    }
    return d.digits.substr(0, static_cast<std::size_t>(n)) + "." +
           d.digits.substr(static_cast<std::size_t>(n));
}

}  // namespace

std::string numberText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    // signbit also sees the sign of negative zero, which a comparison with 0 would miss: the
    // result is "-0.0".
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) {
        return sign + "Infinity";
    }
    if (value == 0.0) {
        return sign + "0.0";
    }
    const ShortestDigits d = shortestDigits(std::fabs(value));
    // 10^21 has a point position of 22, and 10^-6 one of -5.
    const bool exponent = d.pointPosition > 21 || d.pointPosition <= -6;
    return sign + (exponent ? exponentForm(d) : positionalForm(d));
}

}  // namespace kelvaro
