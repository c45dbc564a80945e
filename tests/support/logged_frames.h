// The simulator's log of frames, read back as the bytes it sent and the readings CSV rows they
// make: what the end-to-end tests compare a recorder's outputs with.
#pragma once

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "acquisition/frame_parser.h"
#include "views/readings_csv.h"

namespace kelvaro::test {

// The log writes each byte as the character of the same code; this turns it back into bytes.
inline std::string latin1Bytes(const std::string& utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else {
            bytes += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        }
    }
    return bytes;
}

// The readings rows of a frame without their time, which is the poll's.
inline std::string readingsOf(const std::string& frame) {
    FrameRecords records;
    decodeFrame(std::vector<std::uint8_t>(frame.begin(), frame.end()), records);
    return readingsRows(records, {});
}

inline std::string withoutTimes(const std::string& rows) {
    static const std::regex time(R"(^[^,\n]*,)", std::regex::multiline);
    return std::regex_replace(rows, time, "");
}

// The row of a line's values as the readings CSV writes it, without its time, from an object
// that names them as its header does ({"voltage_V": 230.8, ...}; a "time" or "wiring" in it is
// passed over): "phase1,Star,230.8,...".
inline std::string rowOfValues(std::string_view line, const std::string& wiring,
                               const nlohmann::ordered_json& values) {
    std::string row = std::string(line) + "," + wiring;
    for (const auto& [name, value] : values.items()) {
        if (name != "time" && name != "wiring") {
            row += "," + (value.is_null() ? std::string() : value.dump());
        }
    }
    return row + "\n";
}

}  // namespace kelvaro::test
