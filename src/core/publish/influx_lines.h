// What the InfluxDB sink writes: a reading as InfluxDB's line protocol, one line a phase, and
// the write URLs it takes (1.x /write?db=…, 2.x /api/v2/write?org=…&bucket=…).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/reading.h"

namespace kelvaro {

// "kelvaro,device=bench1,phase=phase1,wiring=Star voltage_V=230.8,current_A=5.2,... T": each
// value measured a field named as the readings CSV's column, with the CSV's text (a float to
// InfluxDB); T the reading's second in nanoseconds plus nanosAfter, its point's time.
std::string influxLines(const StoredReading& reading, std::string_view device,
                        std::uint64_t nanosAfter);

// The time of a reading's points, in nanoseconds since 1970: the moment it was read (now),
// within the reading's second, and after the meter's point before, in this run or an earlier
// one, so that no reading replaces another in InfluxDB, which keeps one point a time.
std::int64_t influxPointTime(std::int64_t readingSecond, std::int64_t nowNanos,
                             std::optional<std::int64_t> pointBefore);

// Throws std::invalid_argument for a URL that is no InfluxDB write URL, naming what is wrong
// and showing the URL without its secrets.
void checkInfluxUrl(std::string_view url);

// "127.0.0.1:8086": the server as the sink names it.
std::string influxServerOf(std::string_view url);

}  // namespace kelvaro
