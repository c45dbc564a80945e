// Counts as a user reads them in a sentence.
#pragma once

#include <cstdint>
#include <string>

namespace kelvaro {

// "1,204": the count with a comma between thousands.
inline std::string groupedCount(std::uint64_t count) {
    std::string digits = std::to_string(count);
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

}  // namespace kelvaro
