// `kelvaro-cli show trends` on small readings files: the columns reduced exactly, what the device
// does not measure null, the ticks of the span, and a clear refusal of bad input.
#include "show_trends.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "acquisition/frame_parser.h"
#include "frames_text.h"
#include "temporary_folder.h"
#include "text/iso_time.h"
#include "text/timestamp.h"
#include "time_zone.h"
#include "views/readings_csv.h"

namespace kelvaro::cli {
namespace {

// The plain json type sorts its members, so an expected object may be written in any member order.
struct Shown {
    int code;
    nlohmann::json document;
    std::string err;
};

// A refusal leaves the document null and its reason in err; the output is parsed only on exit 0.
Shown showTrends(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runShowTrends(args, out, err);
    return {code, code == 0 ? nlohmann::json::parse(out.str()) : nlohmann::json{}, err.str()};
}

// A row of a line in star wiring: voltage and active power given, the rest as the device sends
// it in star (no line values).
std::string row(const std::string& time, const std::string& phase, const std::string& voltage,
                const std::string& power) {
    // The two empty fields before the power are the line values. Their commas must stay, or the
    // power and all after it would move to other columns. Voltage and power are taken as text so
    // that a test can also write a bad number such as "23x".
    return time + "," + phase + ",Star," + voltage + ",5.0,30,,," + power + ",10,0,0,100,50,60\n";
}

// The four rows of a star frame: phase1's voltage and power, phase2 and phase3 at 230.0 V and
// 1000 W, and the sum's.
std::string frame(const std::string& time, const std::string& voltage, const std::string& power,
                  const std::string& sumVoltage = "230.0", const std::string& sumPower = "1400") {
    // One frame is four rows with one time, in the order phase1, phase2, phase3, sum. The tests
    // count on both: line numbers in messages advance by four a frame, and the series of a column
    // come in this order.
    return row(time, "phase1", voltage, power) + row(time, "phase2", "230.0", "1000") +
           row(time, "phase3", "230.0", "1000") + row(time, "sum", sumVoltage, sumPower);
}

// Each test writes its recordings into a temporary folder of its own and passes their paths to the
// command.
class ShowTrends : public testing::Test {
  protected:
    std::string file(const std::string& rows) {
        return rawFile(std::string(readingsHeader) + rows);
    }
    // Writes the content as it stands, for a trace CSV or a file that is bad on purpose. The
    // number in the name keeps a second file of the same test from overwriting the first, and
    // binary mode keeps the line ends as given. The stream is a temporary, closed before the path
    // is returned.
    std::string rawFile(const std::string& content) {
        const auto path = folder_ / ("readings-" + std::to_string(files_++) + ".csv");
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    int files_ = 0;
    test::TemporaryFolder folder_;
};

// A trace CSV (the Debug save) holds frames: each of its four lines, and a frame that does not
// decode left out and counted, as it was live.
TEST_F(ShowTrends, ReadsTheFramesOfATraceCsv) {
    const std::string path = rawFile(
        "2026-12-17 14.00.00, A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
        "2026-12-17 14.00.00, B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
        "2026-12-17 14.00.00, C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
        "2026-12-17 14.00.00, ABC,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n"
        "2026-12-17 14.00.01, A,S,23x1,52,-15,1150,-300,1140,-310,987,-78,10\n"
        "2026-12-17 14.00.02, A,S,2311,52,-15,1150,-300,1140,-310,987,-78,10\n"
        "2026-12-17 14.00.02, B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
        "2026-12-17 14.00.02, C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
        "2026-12-17 14.00.02, ABC,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n");
    const Shown run = showTrends({"--width", "1", "--columns", "voltage_V", path});
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.document["series"].size(), 4u);
    // The trace holds tenths of a volt: 2301 and 2311 are 230.1 and 231.1 V, and their mean is
    // 230.6.
    EXPECT_EQ(run.document["series"][0]["columns"][0],
              nlohmann::json::parse(R"({"min": 230.1, "mean": 230.6, "max": 231.1, "count": 2})"));
    EXPECT_EQ(run.document["series"][3]["phase"], "sum");
    // The line left out does not change the exit code; it is only told in the error text.
    EXPECT_NE(run.err.find("1 line could not be read (the first: line 5: "), std::string::npos)
        << run.err;
}

// Each line voltage under the name the Data screen gives it: phase 2's record holds U13.
TEST_F(ShowTrends, NamesTheLineVoltagesAsTheScreensDo) {
    const std::string_view text = test::deltaFrameText;
    FrameRecords records{};
    // The decoder takes bytes, hence the cast of the text. The rows are then made by the same
    // functions that the program has for it, not written by hand, so the phase order under test is
    // that of a decoded frame.
    decodeFrame({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, records);
    const std::string rows = readingsRows(records, LocalTime{2026, 12, 17, 14, 0, 0, 60});
    const Shown run = showTrends({"--width", "1", "--columns", "line_voltage_V", file(rows)});
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& series : run.document["series"]) {
        names.push_back(series["name"]);
    }
    // In the order of the rows: phase1, phase2, phase3, sum. The third is U32, not U23.
    EXPECT_EQ(names, (std::vector<std::string>{"U12", "U13", "U32", "ΣU"}));
}

TEST_F(ShowTrends, ReducesEachColumnOfTheSpanExactly) {
    const std::string path =
        file(frame("2026-12-17T14:00:00+01:00", "230.1", "1000", "230.0", "3000") +
             frame("2026-12-17T14:00:01+01:00", "230.4", "1201", "229.9", "3100") +
             frame("2026-12-17T14:00:03+01:00", "229.8", "900", "230.3", "2900"));
    // No span is given, so it comes from the readings: from the first, at 14:00:00, to one second
    // after the last, at 14:00:03. Those four seconds make two columns: seconds 0 and 1 fall in
    // the first, second 3 alone in the second.
    const Shown run = showTrends({"--width", "2", "--columns", "voltage_V,active_power_W", path});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto& doc = run.document;
    EXPECT_EQ(doc["width"], 2);
    // 14:00:00 to 14:00:04, two columns of two seconds.
    const auto from = parseIsoMoment("2026-12-17T14:00:00+01:00");
    // Moments are compared, not texts: the same moment can be written with another offset.
    EXPECT_EQ(parseIsoMoment(doc["from"].get<std::string>()), from);
    EXPECT_EQ(parseIsoMoment(doc["to"].get<std::string>()), *from + 4);
    ASSERT_EQ(doc["series"].size(), 8u);  // the four lines, for each column asked
    const auto& voltage1 = doc["series"][0];
    EXPECT_EQ(voltage1["phase"], "phase1");
    EXPECT_EQ(voltage1["column"], "voltage_V");
    EXPECT_EQ(voltage1["unit"], "V");
    EXPECT_EQ(voltage1["name"], "V1");
    EXPECT_EQ(doc["series"][7]["name"], "ΣP");
    // The mean of 230.1 and 230.4 is 230.25, finer than the one decimal of the file. The
    // comparison has no tolerance, so a mean rounded to a decimal would fail.
    EXPECT_EQ(voltage1["columns"][0],
              nlohmann::json::parse(R"({"min": 230.1, "mean": 230.25, "max": 230.4, "count": 2})"));
    EXPECT_EQ(voltage1["columns"][1],
              nlohmann::json::parse(R"({"min": 229.8, "mean": 229.8, "max": 229.8, "count": 1})"));
    // The series go column by column, four lines each: 0 to 3 are the voltages, 4 to 7 the powers,
    // so 4 is phase1's power and 7 the sum's.
    const auto& power1 = doc["series"][4];
    EXPECT_EQ(power1["column"], "active_power_W");
    EXPECT_EQ(power1["columns"][0],
              nlohmann::json::parse(R"({"min": 1000, "mean": 1100.5, "max": 1201, "count": 2})"));
    EXPECT_EQ(doc["series"][7]["phase"], "sum");
    // The mean of 3000 and 3100 W; json compares an integer and a floating number by value.
    EXPECT_EQ(doc["series"][7]["columns"][0]["mean"], 3050);
    EXPECT_TRUE(doc["events"].empty());
}

TEST_F(ShowTrends, ListsTheExcursionsBeyondTheLimitsGiven) {
    // Only phase1 leaves the limits: its voltage is above 253 V in seconds 1 and 2, its power
    // above 1500 W in second 3. The other rows stay within, the sum too with its default 1400 W,
    // so two events are all there can be.
    const std::string path = file(frame("2026-12-17T14:00:00+01:00", "230.1", "1000") +
                                  frame("2026-12-17T14:00:01+01:00", "254.0", "1000") +
                                  frame("2026-12-17T14:00:02+01:00", "255.5", "1000") +
                                  frame("2026-12-17T14:00:03+01:00", "230.0", "1700"));
    // Either side of a limit may be left empty: ":1500" has no low bound.
    const Shown run = showTrends(
        {"--width", "4", "--limit", "voltage_V=207:253", "--limit", "active_power_W=:1500", path});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto& events = run.document["events"];
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["column"], "voltage_V");
    EXPECT_EQ(events[0]["beyond"], "high");
    EXPECT_EQ(parseIsoMoment(events[0]["start"].get<std::string>()),
              parseIsoMoment("2026-12-17T14:00:01+01:00"));
    // The end is the last reading beyond the limit, 255.5 V at 14:00:02, not the first one back
    // within it at 14:00:03. Both readings beyond make one event, and the extreme is the farther
    // one.
    EXPECT_EQ(parseIsoMoment(events[0]["end"].get<std::string>()),
              parseIsoMoment("2026-12-17T14:00:02+01:00"));
    EXPECT_EQ(events[0]["extreme"], 255.5);
    EXPECT_EQ(events[1]["column"], "active_power_W");
    EXPECT_EQ(events[1]["extreme"], 1700);
    EXPECT_EQ(run.document["eventsCounted"], 2);
}

TEST_F(ShowTrends, AnEmptyColumnIsNullAndTheTicksCoverTheSpan) {
    const std::string path = file(frame("2026-12-17T14:00:00+01:00", "230.1", "1000") +
                                  frame("2026-12-17T14:09:59+01:00", "230.3", "1000"));
    // The end is given in UTC: 13:10Z is 14:10+01:00, so the span is 600 seconds and each of the
    // 500 columns covers 1.2 seconds.
    const Shown run =
        showTrends({"--width", "500", "--columns", "voltage_V", "--from",
                    "2026-12-17T14:00:00+01:00", "--to", "2026-12-17T13:10:00Z", path});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto& cells = run.document["series"][0]["columns"];
    ASSERT_EQ(cells.size(), 500u);
    EXPECT_EQ(cells[0]["count"], 1);
    EXPECT_TRUE(cells[1].is_null());
    // The second reading comes 599 seconds after the start, and 599 / 1.2 is 499.2: the last
    // column.
    EXPECT_EQ(cells[499]["max"], 230.3);
    // Ten minutes at most five ticks: the 2-minute step.
    const auto& ticks = run.document["timeTicks"];
    // The ticks are at 14:00, 14:02, 14:04, 14:06 and 14:08. The end of the span has none, or
    // there would be six.
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_EQ(parseIsoMoment(ticks[1]["time"].get<std::string>()),
              parseIsoMoment("2026-12-17T14:02:00+01:00"));
}

// The readings of the night of the autumn change in Paris, one every ten seconds from 02:40 in
// summer time to 03:20 in winter time: as a trace CSV, whose times carry no offset, the same
// counts in each ten minutes as the readings CSV, whose times do; none piled up, no hour empty.
TEST_F(ShowTrends, ATraceAcrossTheAutumnChangeCountsAsItsReadings) {
    // Must come before the first conversion below: localTimeOf and the reading of times without an
    // offset go by the machine's time zone.
    KELVARO_IN_TIME_ZONE("Europe/Paris");
    const std::int64_t from = *parseIsoMoment("2026-10-25T02:40:00+02:00");
    const std::int64_t to = *parseIsoMoment("2026-10-25T03:20:00+01:00");
    std::string trace;
    std::string readings;
    // The loop steps through moments, not clock times, so it passes the repeated hour as time did:
    // 02:40 to 02:59:50 in summer time, then 02:00 to 03:19:50 in winter time. The stamps from
    // 02:40 to 02:59:50 are thus written twice in the trace, and only their order tells them
    // apart.
    for (std::int64_t moment = from; moment < to; moment += 10) {
        const LocalTime time = localTimeOf(static_cast<std::time_t>(moment));
        const std::string stamp = traceTimestamp(time) + ", ";
        trace += stamp + "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n" + stamp +
                 "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n" + stamp +
                 "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n" + stamp +
                 "ABC,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n";
        readings += frame(isoLocalTime(time), "230.1", "1000");
    }
    std::vector<nlohmann::json> counts;
    // Both files are written before the first run, each under its own number.
    for (const std::string& path : {rawFile(trace), file(readings)}) {
        const Shown run =
            showTrends({"--width", "10", "--columns", "voltage_V", "--from",
                        "2026-10-25T02:40:00+02:00", "--to", "2026-10-25T03:20:00+01:00", path});
        ASSERT_EQ(run.code, 0) << run.err;
        // Nothing may be said either: a line left unread would show here even where the counts
        // agreed.
        EXPECT_TRUE(run.err.empty()) << run.err;
        nlohmann::json columns = nlohmann::json::array();
        for (const auto& column : run.document["series"][0]["columns"]) {
            // An empty column stays null in the list, so a gap shows up in the comparison; asking
            // a null for its count would throw instead.
            columns.push_back(column.is_null() ? nlohmann::json() : column["count"]);
        }
        counts.push_back(columns);
    }
    // From 00:40Z to 02:20Z is 100 minutes, so ten columns of ten minutes with 60 readings each,
    // one every ten seconds.
    EXPECT_EQ(counts[0], nlohmann::json::parse("[60, 60, 60, 60, 60, 60, 60, 60, 60, 60]"));
    EXPECT_EQ(counts[1], counts[0]);
}

// Ticks over the span of a damaged year (6027 for 2027): a tick every 500 years.
TEST_F(ShowTrends, ADamagedYearLeavesAFewTicks) {
    const std::string path = file(frame("2027-01-04T10:00:00+01:00", "230.1", "1000") +
                                  frame("6027-01-04T10:00:00+01:00", "230.3", "1000"));
    const Shown run = showTrends({"--width", "1280", "--columns", "voltage_V", path});
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<std::string> labels;
    for (const auto& tick : run.document["timeTicks"]) {
        labels.push_back(tick["label"]);
    }
    // The multiples of 500 within the span: 2000 lies before 2027 and 6500 after 6027.
    EXPECT_EQ(labels, (std::vector<std::string>{"2500", "3000", "3500", "4000", "4500", "5000",
                                                "5500", "6000"}));
}

// Every refusal is said with the reason and ends with exit 2.
TEST_F(ShowTrends, BadInputIsRefusedWithItsReason) {
    // A file with nothing wrong in it, so that a case using it can only be refused for its
    // options.
    const std::string good = file(frame("2026-12-17T14:00:00+01:00", "230.1", "1000"));
    struct Case {
        std::vector<std::string> args;
        // Nothing and an empty text differ: {} writes no file, while "" writes an empty one, which
        // has its own refusal.
        std::optional<std::string> content;  // a file of this content, given last
        std::string said;
    };
    const Case cases[] = {
        {{"--width", "0", good}, {}, "--width takes a whole number from 1 to 100000, not \"0\""},
        {{good}, {}, "--width is needed"},
        {{"--width", "10", "--from", "2026-12-17T15:00:00", "--to", "2026-12-17T14:00:00", good},
         {},
         "--to must come after --from"},
        {{"--width", "10", "--from", "yesterday", good}, {}, "--from takes an ISO 8601 time"},
        {{"--width", "10", "--columns", "volts", good}, {}, "no column volts"},
        {{"--width", "10", "--limit", "voltage_V=253:207", good}, {}, "the low one first"},
        {{"--width", "10", "--limit", "voltage_V=2x:", good}, {}, "\"2x\" is not a number"},
        {{"--width", "10", "--limit", "volts=1:2", good}, {}, "--limit takes COLUMN=LOW:HIGH"},
        {{"--width", "10"}, "time,phase\n", "is no recording of this tool"},
        {{"--width", "10"}, "", "is empty"},
        {{"--width", "10", folder_.path().string()}, {}, "cannot be read: it is a folder"},
        {{"--width", "10"},
         std::string(readingsHeader) + frame("2026-12-17T14:00:00+01:00", "230.1", "1000") +
             frame("2026-12-17T14:00:01+01:00", "23x", "1000"),
         "line 6: voltage_V \"23x\" is not a number with one decimal at most"},
        {{"--width", "10"},
         std::string(readingsHeader) + frame("2026-12-17T14:00:00+01:00", "230.15", "1000"),
         "line 2: voltage_V \"230.15\" is not a number with one decimal at most"},
        {{"--width", "10"},
         std::string(readingsHeader) + frame("2026-12-17T14:00:00+01:00", "230.1", "1e3"),
         "line 2: active_power_W \"1e3\" is not a whole number"},
        {{"--width", "10"},
         std::string(readingsHeader) + row("2026-12-17T14:00:00+01:00", "phase1", "230.1", "1000"),
         "line 2: a frame without its phase2 row"},
        {{"--width", "10"}, std::string(readingsHeader), "holds no reading"},
        {{"--width", "10", (folder_ / "missing.csv").string()}, {}, "cannot be read"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (c.content) {
            args.push_back(rawFile(*c.content));
        }
        const Shown run = showTrends(args);
        EXPECT_EQ(run.code, 2) << c.said;
        // Looks for a part of the message only, so a case need not repeat the path or the usage.
        // EXPECT lets the loop go on, and one run reports every case that fails.
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace kelvaro::cli
