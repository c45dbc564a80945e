// What reached the servers, as the readings CSV's rows of each phase, and what the simulator
// sent, the same way: what the tests of publishing compare.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "influx_server.h"
#include "logged_frames.h"
#include "mqtt_broker.h"
#include "store/reading.h"

namespace kelvaro::test {

inline constexpr const char* readingLinesSent[] = {"phase1", "phase2", "phase3", "sum"};

// A line of a reading as numbers, in the readings CSV's order: InfluxDB gives back 5.0 as 5.
struct Row {
    std::string wiring;
    std::vector<std::optional<double>> values;
    bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Row& row) {
    out << row.wiring;
    for (const auto& value : row.values) {
        out << "," << (value ? std::to_string(*value) : "");
    }
    return out;
}

// "phase1,Delta,230.8,5.2,...\n"
inline Row rowOfCsv(const std::string& csv) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t comma; (comma = csv.find_first_of(",\n", at)) != std::string::npos;
         at = comma + 1) {
        fields.push_back(csv.substr(at, comma - at));
    }
    Row row{fields.at(1), {}};
    for (std::size_t i = 2; i < fields.size(); ++i) {
        row.values.push_back(fields[i].empty() ? std::nullopt
                                               : std::optional(std::stod(fields[i])));
    }
    return row;
}

// A point InfluxDB keeps: its time in nanoseconds and its values.
struct TimedRow {
    std::int64_t time = 0;
    Row row;
};

// Each phase's points with their times, in time order; of one meter's series when a device is
// named.
inline std::map<std::string, std::vector<TimedRow>> timedPointsPerPhase(
    const InfluxServer& influx, const std::string& device = {}) {
    std::map<std::string, std::vector<TimedRow>> rows;
    const std::string ofDevice = device.empty() ? "" : " AND device='" + device + "'";
    for (const char* line : readingLinesSent) {
        for (const auto& series : influx.query(std::string("SELECT * FROM kelvaro WHERE phase='") +
                                               line + "'" + ofDevice)) {
            const auto& columns = series["columns"];
            const auto at = [&](std::string_view name) {
                return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                                columns.begin());
            };
            for (const auto& point : series["values"]) {
                TimedRow timed{point[at("time")].get<std::int64_t>(), {point[at("wiring")], {}}};
                for (const ReadingColumn& column : readingColumnsInfo) {
                    const std::size_t i = at(column.name);
                    timed.row.values.push_back(i < point.size() && !point[i].is_null()
                                                   ? std::optional(point[i].get<double>())
                                                   : std::nullopt);
                }
                rows[line].push_back(timed);
            }
        }
    }
    return rows;
}

// Each phase's points, in time order; of one meter's series when a device is named.
inline std::map<std::string, std::vector<Row>> pointsPerPhase(const InfluxServer& influx,
                                                              const std::string& device = {}) {
    std::map<std::string, std::vector<Row>> rows;
    for (const auto& [line, points] : timedPointsPerPhase(influx, device)) {
        for (const TimedRow& point : points) {
            rows[line].push_back(point.row);
        }
    }
    return rows;
}

// A reading's rows of the readings CSV without their time, each phase's alone.
inline std::map<std::string, std::string> csvRowsOf(const StoredReading& reading) {
    const std::string rows = withoutTimes(readingsRows(reading));
    std::map<std::string, std::string> each;
    for (std::size_t at = 0; at < rows.size();) {
        const std::size_t end = rows.find('\n', at) + 1;
        const std::string row = rows.substr(at, end - at);
        each[row.substr(0, row.find(','))] = row;
        at = end;
    }
    return each;
}

// The readings rows each phase's messages carry, in the order they came; a message the
// broker delivered twice (as QoS 1 allows: sent again after a lost connection) counted once.
// The simulated device's noise makes no two readings of a run alike.
inline std::map<std::string, std::vector<std::string>> rowsPerPhase(
    const std::vector<ReceivedMessage>& messages) {
    std::map<std::string, std::vector<std::string>> rows;
    std::set<std::string> seen;
    for (const ReceivedMessage& message : messages) {
        const std::string line = message.topic.substr(message.topic.rfind('/') + 1);
        if (line == "availability" || !seen.insert(message.topic + message.payload).second) {
            continue;
        }
        const auto payload = nlohmann::ordered_json::parse(message.payload);
        rows[line].push_back(rowOfValues(line, payload["wiring"], payload));
    }
    return rows;
}

// Each phase's rows of the logged frames, from the one whose rows come first on phase1.
inline std::map<std::string, std::vector<std::string>> rowsSent(
    const std::vector<nlohmann::json>& log, const std::string& firstRow) {
    std::map<std::string, std::vector<std::string>> rows;
    bool started = false;
    for (const auto& frame : log) {
        const std::string frameRows = withoutTimes(readingsOf(latin1Bytes(frame["text"])));
        started = started || frameRows.starts_with(firstRow);
        if (!started) {
            continue;
        }
        std::size_t at = 0;
        for (const char* line : readingLinesSent) {
            const std::size_t end = frameRows.find('\n', at) + 1;
            rows[line].push_back(frameRows.substr(at, end - at));
            at = end;
        }
    }
    return rows;
}

// What the simulator sent, from the frame whose phase1 row is first on.
inline std::map<std::string, std::vector<Row>> rowsSentFrom(const std::vector<nlohmann::json>& log,
                                                            const Row& first) {
    std::map<std::string, std::vector<Row>> rows;
    for (const auto& frame : log) {
        const std::string frameRows = withoutTimes(readingsOf(latin1Bytes(frame["text"])));
        if (rows.empty() && rowOfCsv(frameRows.substr(0, frameRows.find('\n') + 1)) != first) {
            continue;
        }
        std::size_t at = 0;
        for (const char* line : readingLinesSent) {
            const std::size_t end = frameRows.find('\n', at) + 1;
            rows[line].push_back(rowOfCsv(frameRows.substr(at, end - at)));
            at = end;
        }
    }
    return rows;
}

inline std::size_t readingsIn(const std::vector<ReceivedMessage>& messages) {
    const auto rows = rowsPerPhase(messages);
    const auto sum = rows.find("sum");
    return sum == rows.end() ? 0 : sum->second.size();
}

}  // namespace kelvaro::test
