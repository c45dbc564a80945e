// What the InfluxDB sink writes, and the write URLs it takes.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "frames.h"
#include "publish/influx_lines.h"

namespace kelvaro {
namespace {

// One line a phase with a value, its values as the readings CSV writes them, none for what the
// device does not measure; the point's time so many nanoseconds after the reading's second.
TEST(InfluxLines, AReadingIsALineAPhase) {
    FrameRecords records{};
    decodeFrame(test::bytesOf(test::deltaFrame), records);
    const StoredReading reading = storedReadingOf(records, LocalTime{2026, 12, 17, 9, 14, 7, 60});
    const std::string lines = influxLines(reading, "bench1", 0);
    std::vector<std::string> each;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        each.push_back(lines.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(each.size(), 4u);
    const std::string time = std::to_string(reading.time) + "000000000";
    EXPECT_TRUE(each[0].starts_with("kelvaro,device=bench1,phase=phase1,wiring=Delta voltage_V="))
        << each[0];
    EXPECT_TRUE(each[0].ends_with(" " + time)) << each[0];
    EXPECT_NE(each[0].find(",active_power_W="), std::string::npos);
    // The second delta line carries no powers or energies.
    EXPECT_EQ(each[1].find("active_power_W"), std::string::npos) << each[1];
    EXPECT_NE(each[1].find("line_voltage_V="), std::string::npos) << each[1];
    EXPECT_TRUE(each[3].starts_with("kelvaro,device=bench1,phase=sum,wiring=Delta "));
    EXPECT_TRUE(
        influxLines(reading, "bench1", 2).ends_with(std::to_string(reading.time) + "000000002\n"));
}

// A point's time is the moment of the read within the reading's second, after the point
// before whatever the clock did: no two of a meter share a time, across restarts too.
TEST(InfluxLines, APointsTimeIsItsOwn) {
    constexpr std::int64_t second = 1'766'000'000;
    constexpr std::int64_t at = second * 1'000'000'000;
    const struct {
        const char* what;
        std::int64_t now;
        std::optional<std::int64_t> before;
        std::int64_t time;
    } cases[] = {
        {"the moment read", at + 123'456'789, std::nullopt, at + 123'456'789},
        {"after the point before, in an earlier run", at + 200'000'000, at + 100'000'000,
         at + 200'000'000},
        {"the same moment as the point before", at + 100'000'000, at + 100'000'000,
         at + 100'000'001},
        {"a clock set back", at + 5, at + 900'000'000, at + 900'000'001},
        {"read a moment into the next second", at + 1'000'000'100, std::nullopt, at + 999'999'999},
        {"a clock behind the reading's", at - 7, std::nullopt, at},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(influxPointTime(second, c.now, c.before), c.time) << c.what;
    }
}

TEST(InfluxLines, TakesOnlyWriteUrls) {
    for (const char* url :
         {"http://127.0.0.1:8086/write?db=lab", "https://influx.lab/write?db=lab&rp=week",
          "http://influx.lab:8086/api/v2/write?org=lab&bucket=bench",
          "http://influx.lab/write?db=lab&precision=ns"}) {
        EXPECT_NO_THROW(checkInfluxUrl(url)) << url;
    }
    const std::pair<const char*, const char*> bad[] = {
        {"influx.lab:8086/write?db=lab", "the scheme is not http:// or https://"},
        {"http:///write?db=lab", "the server's host is missing"},
        {"http://influx.lab:8086/", "neither /write (InfluxDB 1.x) nor /api/v2/write (2.x)"},
        {"http://influx.lab/write", "names its database: /write?db=NAME"},
        {"http://influx.lab/write?db=", "names its database"},
        {"http://influx.lab/api/v2/write?org=lab", "names its organisation and bucket"},
        {"http://influx.lab/write?db=lab&precision=s", "in nanoseconds"},
        {"http://admin:secret@influx.lab/write?db=lab", "KELVARO_INFLUX_TOKEN"},
        {"http://influx.lab/write?db=lab&u=admin&p=secret", "a password or a token has no place"},
    };
    for (const auto& [url, says] : bad) {
        try {
            checkInfluxUrl(url);
            ADD_FAILURE() << "taken: " << url;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(influxServerOf("http://127.0.0.1:8086/write?db=lab"), "127.0.0.1:8086");
}

}  // namespace
}  // namespace kelvaro
