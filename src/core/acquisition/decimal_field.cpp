/*
 * Turns the text of a numeric field into a double or a 64-bit integer. cleanedField leaves only
 * digits and "-"; each reader then splits off a leading "-" and has magnitude check and add up the
 * rest. Inside, a failure is an empty optional; only the two readers turn it into a FormatError.
 */
#include "acquisition/decimal_field.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "errors.h"

namespace kelvaro {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

struct SignedDigits {
    bool negative;
    std::string_view digits;
};

// Takes off one "-" at most: "--5" leaves "-5", which magnitude refuses. Nothing when no character
// is left, as for "" or "-".
std::optional<SignedDigits> splitSign(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty()) {
        return std::nullopt;
    }
    return SignedDigits{negative, digits};
}

// Eighteen digits never overflow 64 bits, so the common case needs no check per digit.
constexpr std::size_t digitsWithoutOverflow = 18;

// The digits' value; nothing when a byte is not a digit or the value exceeds limit.
std::optional<std::uint64_t> magnitude(std::string_view digits, std::uint64_t limit) {
    std::uint64_t value = 0;
    const bool mayOverflow = digits.size() > digitsWithoutOverflow;
    for (char c : digits) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so value never wraps. With limit 9223372036854775807 and
        // value 922337203685477580, a 7 passes but an 8 is refused, since (limit - 8) / 10 is
        // 922337203685477579.
        if (mayOverflow && value > (limit - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    if (value > limit) {
        return std::nullopt;
    }
    return value;
}

FormatError invalid(const char* what, std::string_view text) {
    return FormatError(std::string(what) + ": " + std::string(text));
}

// Up to 15 digits the integer converts to a double exactly, which is the correctly rounded value.
constexpr std::size_t exactDigits = 15;

}  // namespace

// The view points into raw or scratch, so it lasts only while that text stays unchanged; reusing
// scratch invalidates it.
std::string_view cleanedField(std::string_view raw, std::string& scratch) {
    const auto keeps = [](char c) { return isDigit(c) || c == '-'; };
    if (std::all_of(raw.begin(), raw.end(), keeps)) {
        return raw;
    }
    scratch.assign(raw);
    std::replace_if(
        scratch.begin(), scratch.end(), [&](char c) { return !keeps(c); }, '0');
    return scratch;
}

double readRealField(std::string_view cleaned) {
    const auto parts = splitSign(cleaned);
    if (!parts) {
        throw invalid("Invalid double", cleaned);
    }
    std::string_view digits = parts->digits;
    // For "000" the search finds nothing and the min keeps the last "0". splitSign never returns
    // empty digits, so size() - 1 cannot wrap.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    const auto value =
        digits.size() <= exactDigits ? magnitude(digits, 999'999'999'999'999) : std::nullopt;
    if (!value) {
        throw invalid("Invalid double", cleaned);
    }
    const double real = static_cast<double>(*value);
    return parts->negative ? -real : real;
}

std::int64_t readIntegerField(std::string_view cleaned) {
    const auto parts = splitSign(cleaned);
    // A negative value may reach one further, 2^63: "-9223372036854775808" is read, while the same
    // digits without "-" throw.
    constexpr auto maxPositive = std::uint64_t{std::numeric_limits<std::int64_t>::max()};
    const auto value =
        parts ? magnitude(parts->digits, parts->negative ? maxPositive + 1 : maxPositive)
              : std::nullopt;
    if (!value) {
        throw invalid("Invalid integer", cleaned);
    }
    // Negating in unsigned arithmetic keeps -2^63 defined.
    return parts->negative ? static_cast<std::int64_t>(0 - *value)
                           : static_cast<std::int64_t>(*value);
}

}  // namespace kelvaro
