// What the InfluxDB sink writes: a reading as InfluxDB's line protocol, one line a phase, and
// the write URLs it takes (1.x /write?db=…, 2.x /api/v2/write?org=…&bucket=…).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/reading.h"

namespace kelvaro {

// "kelvaro,device=bench1,phase=phase1,wiring=Star voltage_V=230.8,current_A=5.2,... T": each
// value measured a field named as the readings CSV's column, with the CSV's text (a float to
// InfluxDB); T the reading's time in nanoseconds, plus its place among the readings of that
// second, so that no reading replaces another and a resend replaces itself alone.
std::string influxLines(const StoredReading& reading, std::string_view device,
                        std::uint32_t placeInSecond);

// Throws std::invalid_argument for a URL that is no InfluxDB write URL, naming what is wrong.
void checkInfluxUrl(std::string_view url);

// "127.0.0.1:8086": the server as the sink names it.
std::string influxServerOf(std::string_view url);

}  // namespace kelvaro
