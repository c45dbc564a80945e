/*
 * Reads the CSV rows of a reading back into JSON, one object a row, keyed by the row's phase field
 * and filled by pairing header names with fields.
 */
#include "views/reading_json.h"

#include <string>
#include <string_view>
#include <vector>

#include "text/comma_fields.h"
#include "views/readings_csv.h"

namespace kelvaro {

// Made from the CSV's own rows, so that a value's text is the CSV's to the letter.
nlohmann::ordered_json readingJson(const StoredReading& reading) {
    // The header's newline is cut off, or it would end up in the last name. The names are views
    // into this string, which must outlive them.
    const std::string header(readingsHeader.substr(0, readingsHeader.size() - 1));
    const std::vector<std::string_view> names = commaFields(header);
    const std::string rows = readingsRows(reading);
    nlohmann::ordered_json document;
    std::size_t start = 0;
    while (start < rows.size()) {
        const std::size_t end = rows.find('\n', start);
        const std::vector<std::string_view> fields =
            commaFields(std::string_view(rows).substr(start, end - start));
        // Counts on every row ending in a newline, so that start reaches rows.size() after the
        // last.
        start = end + 1;
        if (document.empty()) {
            document["time"] = fields[0];
            document["wiring"] = fields[2];
        }
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        // Fields 0 to 2 are time, phase and wiring.
        for (std::size_t i = 3; i < fields.size() && i < names.size(); ++i) {
            values[std::string(names[i])] = fields[i].empty()
                                                ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json::parse(fields[i]);
        }
        document[std::string(fields[1])] = values;
    }
    return document;
}

}  // namespace kelvaro
