// `kelvaro-cli show data` on small recordings: the reading at or before a time, named as the
// readings CSV names its values, and a clear refusal of a file without one.
#include "show_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "temporary_folder.h"
#include "time_zone.h"

namespace kelvaro::cli {
namespace {

// Two delta frames a second apart, their voltages 400.0 and 401.0 V, then a malformed one.
const std::string trace =
    "2026-12-17 09.14.07, A,D,4000,52,20,1150,-300,1140,-310,987,-78,10\n"
    "2026-12-17 09.14.07, B,D,4000,48,20,1050,-380,1045,-385,950,-80,10\n"
    "2026-12-17 09.14.07, C,D,4000,50,20,1100,-350,1090,-355,970,-79,10\n"
    "2026-12-17 09.14.07, ABC,D,4000,150,20,3300,-1030,3275,-1050,2907,-237,10\n"
    "2026-12-17 09.14.08, A,D,4010,52,20,1150,-300,1140,-310,987,-78,10\n"
    "2026-12-17 09.14.08, B,D,4010,48,20,1050,-380,1045,-385,950,-80,10\n"
    "2026-12-17 09.14.08, C,D,4010,50,20,1100,-350,1090,-355,970,-79,10\n"
    "2026-12-17 09.14.08, ABC,D,4010,150,20,3300,-1030,3275,-1050,2907,-237,10\n"
    "2026-12-17 09.14.09, A,D,40x0,52,20,1150,-300,1140,-310,987,-78,10\n";

struct Shown {
    int code;
    nlohmann::json document;
    std::string err;
};

class ShowData : public testing::Test {
  protected:
    std::string file(const std::string& name, const std::string& content) {
        std::ofstream(folder_ / name, std::ios::binary) << content;
        return (folder_ / name).string();
    }
    Shown show(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int code = runShowData(args, out, err);
        return {code, code == 0 ? nlohmann::json::parse(out.str()) : nlohmann::json{}, err.str()};
    }

    test::TemporaryFolder folder_;
};

TEST_F(ShowData, ShowsTheReadingAtOrBeforeTheTime) {
    const std::string recording = file("kelvaroData.csv", trace);
    const struct {
        std::vector<std::string> at;
        double lineVoltage;
    } cases[] = {{{}, 401.0},
                 {{"--at", "2026-12-17T09:14:07"}, 400.0},
                 {{"--at", "2026-12-17T09:14:07.5"}, 0},  // no such time: refused below
                 {{"--at", "2026-12-17T10:00:00"}, 401.0}};
    for (const auto& c : cases) {
        std::vector<std::string> args = c.at;
        args.push_back(recording);
        const Shown shown = show(args);
        if (c.lineVoltage == 0) {
            EXPECT_EQ(shown.code, 2);
            EXPECT_NE(shown.err.find("--at takes an ISO 8601 time"), std::string::npos);
            continue;
        }
        ASSERT_EQ(shown.code, 0) << shown.err;
        EXPECT_EQ(shown.document["wiring"], "Delta");
        EXPECT_EQ(shown.document["phase1"]["line_voltage_V"], c.lineVoltage);
        EXPECT_EQ(shown.document["phase1"]["active_power_W"], 1150);
        EXPECT_TRUE(shown.document["phase2"]["active_power_W"].is_null());  // not measured
        EXPECT_EQ(shown.document["sum"]["current_A"], 15.0);
        EXPECT_NE(shown.err.find("1 line could not be read (the first: line 9: "),
                  std::string::npos)
            << shown.err;
    }
}

TEST_F(ShowData, AFileWithoutAReadingIsAnError) {
    const struct {
        std::string content;
        std::vector<std::string> before;
        const char* says;
    } cases[] = {
        {"", {}, "is empty: expected a trace CSV"},
        {trace.substr(trace.rfind("2026")), {}, "holds no frame: 1 line could not be read"},
        {trace,
         {"--at", "2026-12-17T09:14:06"},
         "holds no reading at or before 2026-12-17T09:14:06"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.before;
        args.push_back(file("recording.csv", c.content));
        const Shown shown = show(args);
        EXPECT_EQ(shown.code, 2);
        EXPECT_NE(shown.err.find(c.says), std::string::npos) << shown.err;
    }
}

// A trace CSV across the autumn change in Paris: the hour from 02:00 twice, told apart by the
// file's order. A local time in it names two moments, one the spring change skipped none: said,
// and the offset chooses.
TEST_F(ShowData, ALocalTimeAboutAChangeIsSaidAndTheOffsetChooses) {
    KELVARO_IN_TIME_ZONE("Europe/Paris");
    std::string csv;
    const struct {
        const char* stamp;
        const char* voltage;
    } frames[] = {{"2026-10-25 02.30.00", "4000"},
                  {"2026-10-25 02.59.59", "4010"},
                  {"2026-10-25 02.00.00", "4020"},
                  {"2026-10-25 02.30.00", "4030"}};
    for (const auto& frame : frames) {
        for (const char* line : {"A", "B", "C", "ABC"}) {
            csv += std::string(frame.stamp) + ", " + line + ",D," + frame.voltage +
                   ",52,20,1150,-300,1140,-310,987,-78,10\n";
        }
    }
    const std::string recording = file("kelvaroData.csv", csv);
    const struct {
        std::vector<std::string> at;
        const char* time;  // of the reading shown, or nothing when refused with said
        double lineVoltage;
        const char* said;
    } cases[] = {
        {{}, "2026-10-25T02:30:00+01:00", 403.0, ""},
        {{"--at", "2026-10-25T02:30:00+02:00"}, "2026-10-25T02:30:00+02:00", 400.0, ""},
        {{"--at", "2026-10-25T02:15:00+01:00"}, "2026-10-25T02:00:00+01:00", 402.0, ""},
        {{"--at", "2026-10-25T03:00:00"}, "2026-10-25T02:30:00+01:00", 403.0, ""},
        {{"--at", "2026-10-25T02:30:00"},
         nullptr,
         0,
         "kelvaro-cli show data: --at 2026-10-25T02:30:00 is two moments in this machine's time "
         "zone, 2026-10-25T02:30:00+02:00 and 2026-10-25T02:30:00+01:00 (its clock went back "
         "between them): give the one meant with its offset\n"},
        {{"--at", "2027-03-28T02:30:00"},
         nullptr,
         0,
         "kelvaro-cli show data: --at 2027-03-28T02:30:00 does not exist in this machine's time "
         "zone: its clock went from 02:00 to 03:00 that day; give a time before or after the "
         "change, or one with its offset (2027-03-28T02:30:00+01:00)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.at;
        args.push_back(recording);
        SCOPED_TRACE(args.front());
        const Shown shown = show(args);
        if (!c.time) {
            EXPECT_EQ(shown.code, 2);
            EXPECT_EQ(shown.err, c.said + std::string(showDataUsage));
            continue;
        }
        ASSERT_EQ(shown.code, 0) << shown.err;
        EXPECT_EQ(shown.document["time"], c.time);
        EXPECT_EQ(shown.document["phase1"]["line_voltage_V"], c.lineVoltage);
    }
}

// Files that are no recording are refused at once, by what they hold, whatever their size.
TEST_F(ShowData, FilesThatAreNoRecordingAreRefusedByWhatTheyHold) {
    std::vector<std::pair<std::string, const char*>> cases = {
        {file("program.csv", std::string("\x7f"
                                         "ELF\x02\x01\x01\0\0",
                                         9)),
         "program.csv is no recording of this tool"},
        {folder_.path().string(), "is a folder"},
        {(folder_ / "missing.csv").string(), "missing.csv cannot be read: No such file"},
    };
#ifndef _WIN32  // a sparse file: ten gigabytes of zeros that take no room on the disk
    const std::string zeros = file("zeros.csv", "");
    std::filesystem::resize_file(zeros, std::uintmax_t{10} << 30);
    cases.emplace_back(zeros, "zeros.csv is no recording of this tool");
#endif
    for (const auto& [path, says] : cases) {
        const Shown shown = show({path});
        EXPECT_EQ(shown.code, 2);
        EXPECT_NE(shown.err.find(says), std::string::npos) << shown.err;
    }
}

// A trace saved with CR LF line ends, as the device may send them or an editor may write them.
TEST_F(ShowData, ReadsATraceWithCrLfLineEnds) {
    std::string crlf;
    for (std::size_t at = 0, end; (end = trace.find('\n', at)) != std::string::npos; at = end + 1) {
        crlf += trace.substr(at, end - at) + "\r\n";
    }
    const Shown shown = show({file("crlf.csv", crlf)});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.document["phase1"]["line_voltage_V"], 401.0);
    EXPECT_EQ(shown.document["sum"]["averaging_s"], 10);
}

}  // namespace
}  // namespace kelvaro::cli
