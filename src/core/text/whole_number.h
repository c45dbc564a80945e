// A whole number typed by a user: decimal digits with an optional leading "-", nothing else.
#pragma once

#include <charconv>
#include <concepts>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvaro {

// Nothing when the text is not such a number or does not fit T.
template <std::integral T>
std::optional<T> parseWholeNumber(std::string_view text) {
    T value{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

// The value of a command-line option; std::invalid_argument with a message naming the option
// when the text is not a whole number from minimum to maximum.
template <std::integral T>
T optionNumber(std::string_view option, std::string_view text, T minimum,
               T maximum = std::numeric_limits<T>::max()) {
    const auto value = parseWholeNumber<T>(text);
    if (!value || *value < minimum || *value > maximum) {
        const std::string range =
            maximum == std::numeric_limits<T>::max()
                ? "from " + std::to_string(minimum)
                : "from " + std::to_string(minimum) + " to " + std::to_string(maximum);
        throw std::invalid_argument(std::string(option) + " takes a whole number " + range +
                                    ", not \"" + std::string(text) + "\"");
    }
    return *value;
}

}  // namespace kelvaro
