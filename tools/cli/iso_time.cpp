/*
 * Formats a moment with strftime, then puts the colon into the offset by hand.
 */
#include "iso_time.h"

#include <array>
#include <string_view>

#include "text/local_time.h"

namespace kelvaro::cli {

std::string isoLocalTime(std::time_t moment) {
    const std::tm parts = localParts(moment);
    std::array<char, 32> text{};
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S%z", &parts);
    // strftime writes the offset as +0200; ISO 8601's extended form wants +02:00.
    const std::string_view written(text.data(), length);
    // strftime returns 0 when it fails, and then there is no offset to split.
    if (length < 5) {
        return std::string(written);
    }
    // 2024-05-02T14:03:07+0200 has 24 characters: the first 22 end in +02, then come the colon and
    // the last two, 00.
    return std::string(written.substr(0, length - 2)) + ":" +
           std::string(written.substr(length - 2));
}

}  // namespace kelvaro::cli
