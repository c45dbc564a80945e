// The fields of a comma-separated row, as views into it; no quoting, as the tool's own CSV files
// need none.
#pragma once

#include <string_view>
#include <vector>

namespace kelvaro {

inline std::vector<std::string_view> commaFields(std::string_view row) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = row.find(',', start);
        fields.push_back(row.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

}  // namespace kelvaro
