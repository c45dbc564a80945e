/*
 * Runs the decode command inside the test process, with strings for its input and output, and
 * checks the exit code, the JSON printed and the messages. The tests go from captured reads of a
 * port, where each file is one poll, to the tool's own recordings, a trace CSV and a journal,
 * which are read by their stored times. The last group covers calls refused with exit code 2.
 * Tests that need files write them to the test folder first.
 */
#include "decode_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "acquisition/trace.h"
#include "acquisition/trace_journal.h"
#include "text/iso_time.h"

namespace kelvaro::cli {
namespace {

const std::string samples = KELVARO_SAMPLES_DIR;

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// The clock stands at midnight on 1 January 2030, far from the 2024 times the tests pass, so a
// time in the output shows whether it came from --time or from the clock.
Outcome decode(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const FixedClock clock(LocalTime{2030, 1, 1, 0, 0, 0});
    const int code = runDecode(args, in, out, err, clock);
    return {code, out.str(), err.str()};
}

TEST(Decode, PrintsHistoryTraceAndBufferOfConsecutivePolls) {
    const Outcome run = decode({"--time", "2024-05-02T14:03:07", samples + "/star-frame.txt",
                                samples + "/delta-frame-cut-next.txt"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto doc = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(doc["phases"]["lastIndex"], 1);
    EXPECT_EQ(doc["phases"]["phase1"][0]["mode"], "S");
    EXPECT_EQ(doc["phases"]["phase1"][1]["voltage"], 231.1);
    EXPECT_EQ(doc["phases"]["sum"].size(), 2u);
    EXPECT_EQ(doc["timestampedText"].get<std::string>().substr(0, 24), "2024-05-02 14.03.07, A,S");
    EXPECT_EQ(doc["trameBuffer"].back(), '\n') << "the next frame's start is carried, not shown";
    EXPECT_TRUE(doc["errors"].empty());
    // Looked for in the raw text because parsed JSON numbers compare by value: 0 and 0.0 would be
    // equal there.
    EXPECT_NE(run.out.find("\"deltaVoltage\": 0.0"), std::string::npos);
}

TEST(Decode, ReportsFormatErrorsByPollAndTakesStandardInput) {
    const Outcome run = decode({"--time", "2024-05-03T00:15:09", "-"},
                               "A,S,,52,-15,1150,-300,1140,-310,987,-78,10\nB\nC\nT\n");
    // A frame that cannot be read is reported in the document, with polls counted from 1, and the
    // command still succeeds. The history then stays empty, which lastIndex shows as -1.
    ASSERT_EQ(run.code, 0) << run.err;
    const auto doc = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(doc["errors"], nlohmann::ordered_json::parse(
                                 R"([{"poll": 1, "message": "line 1: the voltage is empty"}])"));
    EXPECT_EQ(doc["phases"]["lastIndex"], -1);
    // The first hour of the day is written as 24 with the date unchanged: 00:15:09 on 3 May
    // becomes "2024-05-03 24.15.09". The 21 characters compared end after the comma and space.
    EXPECT_EQ(doc["timestampedText"].get<std::string>().substr(0, 21), "2024-05-03 24.15.09, ");
}

// Each file is one read: a frame cut across two files is decoded once, whole.
TEST(Decode, JoinsAFrameCutAcrossTwoFiles) {
    const std::string frame =
        "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\nB,S,2298,48,-20,1050,-380,1045,-385,950,"
        "-80,10\nC,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\nT,S,2301,150,-18,3300,-1030,3275,"
        "-1050,2907,-237,10\n";
    const std::string dir = testing::TempDir();
    // The first line takes 47 characters, so a cut at 70 falls 23 into the B line, inside "-380":
    // this file ends in "-3" and the next begins with "80". Each stream is a temporary, closed at
    // the end of its statement, so both files are complete before decode() reads them.
    std::ofstream(dir + "/first") << frame.substr(0, 70);
    std::ofstream(dir + "/second") << frame.substr(70);
    const Outcome run = decode({dir + "/first", dir + "/second"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto doc = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(doc["phases"]["lastIndex"], 0);
    // The T line's 150 reads as 15.0, in tenths; the phases' 52, 48 and 50 add up to the same.
    EXPECT_EQ(doc["phases"]["sum"][0]["current"], 15.0);
}

TEST(Decode, RefusesACaptureOfMoreThan64MiB) {
    // One byte over the limit: 67,108,864 + 1.
    const Outcome run = decode({"-"}, std::string((std::size_t{64} << 20) + 1, '0'));
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("standard input holds more than 64 MiB"), std::string::npos) << run.err;
}

TEST(Decode, UsesTheClockWithoutTime) {
    const Outcome run = decode({samples + "/star-frame.txt"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("2030-01-01 24.00.00, A"), std::string::npos);
}

// The tool's own trace CSV is no read of a port: polled, it made an empty history and exit 0,
// as if the device had sent nothing. Given as a file, alone, it gives the history its frames
// made live, each entry with its time; on standard input or among captures it is refused.
TEST(Decode, ReadsARecordingOfTheToolByItsReadings) {
    const Outcome live =
        decode({"--time", "2024-05-02T14:03:07", samples + "/star-frame.txt",
                samples + "/delta-frame-cut-next.txt", samples + "/star-frame.txt"});
    ASSERT_EQ(live.code, 0) << live.err;
    const auto liveDoc = nlohmann::json::parse(live.out);
    const std::string trace = liveDoc["timestampedText"].get<std::string>();
    const std::string file = testing::TempDir() + "/kelvaroData-decode.csv";
    // The live trace is followed by one line with too few fields. The readings before it must
    // still come out, with exit code 0 and the bad line named among the messages.
    std::ofstream(file, std::ios::binary) << trace << "2024-05-02 14.03.08, A,S,23x\n";

    const Outcome recorded = decode({file});
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    const auto doc = nlohmann::json::parse(recorded.out);
    for (const char* line : {"phase1", "phase2", "phase3", "sum", "lastIndex"}) {
        EXPECT_EQ(doc["phases"][line], liveDoc["phases"][line]) << line;
    }
    // Each entry with its frame's time, that of its poll.
    EXPECT_EQ(doc["phases"]["sum"][0]["time"],
              isoLocalTime(static_cast<std::time_t>(*parseIsoMoment("2024-05-02T14:03:07"))));
    const auto badLine = std::count(trace.begin(), trace.end(), '\n') + 1;
    EXPECT_NE(recorded.err.find("1 line could not be read (the first: line " +
                                std::to_string(badLine) + " has 3 fields"),
              std::string::npos)
        << recorded.err;

    // The same trace is given in two refused ways: as standard input, then as a file beside a
    // capture, where the input passed along is not read because no argument is "-".
    for (const auto& [args, says] :
         {std::pair{std::vector<std::string>{"-"},
                    "standard input is a trace CSV of this tool, not captured reads of a port: "
                    "give it as a file, alone"},
          std::pair{std::vector<std::string>{samples + "/star-frame.txt", file},
                    "is a recording of this tool: it is read alone"}}) {
        const Outcome refused = decode(args, trace);
        EXPECT_EQ(refused.code, 2);
        EXPECT_TRUE(refused.out.empty());
        EXPECT_NE(refused.err.find(says), std::string::npos) << refused.err;
    }
    std::remove(file.c_str());
}

// A journal whose magic has a flipped bit is still a journal: read through its checksums as a
// recording, never polled as captured reads of a port.
TEST(Decode, ReadsAJournalWithADamagedMagicThroughItsChecksums) {
    const std::string file = testing::TempDir() + "/damaged-magic.ktrace";
    // A failed ASSERT returns before the removal at the end, so a file from such a run may still
    // be there.
    std::remove(file.c_str());
    const LocalTime start{2024, 5, 2, 14, 3, 7, 0};
    std::string frame;
    {
        std::ifstream in(samples + "/star-frame.txt", std::ios::binary);
        frame.assign(std::istreambuf_iterator<char>(in), {});
    }
    {
        // The block ends the journal's life before its file is changed and read below.
        TraceJournal journal(file, start);
        for (int i = 0; i < 40; ++i) {
            journal.append(
                tracedLines({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()}),
                laterBy(start, i));
        }
    }
    {
        // Opening for both reading and writing keeps the contents, so put() replaces the single
        // byte at offset 3; std::ios::out alone would empty the file.
        std::fstream damage(file, std::ios::binary | std::ios::in | std::ios::out);
        damage.seekp(3);
        damage.put('V');  // "KELVARO" with one bit flipped
    }
    const Outcome run = decode({file});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto doc = nlohmann::json::parse(run.out);
    // Forty polls went in, but the last index is 20: the history printed holds 21 entries, and the
    // newest is checked next.
    EXPECT_EQ(doc["phases"]["lastIndex"], 20);
    EXPECT_EQ(doc["phases"]["phase1"].back()["voltage"], 230.1);
    EXPECT_TRUE(doc["errors"].empty());
    std::remove(file.c_str());
}

// One refused call: name becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores; says is a piece of the expected message.
struct BadCall {
    const char* name;
    std::vector<std::string> args;
    const char* says;

    // GoogleTest finds this by argument lookup and prints the name in place of the struct's bytes.
    friend void PrintTo(const BadCall& c, std::ostream* os) { *os << c.name; }
};

class DecodeRefuses : public testing::TestWithParam<BadCall> {};

TEST_P(DecodeRefuses, WithExitCode2AndAMessage) {
    const Outcome run = decode(GetParam().args);
    EXPECT_EQ(run.code, 2);
    // Nothing may reach the output on a refusal, so that a program reading it never gets part of a
    // document.
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
}

// 30 February has the right form but is no real day, and "/" exists but is a folder: both must be
// refused on more than spelling or existence.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRefuses,
    testing::Values(BadCall{"missingFile", {"/nonexistent/capture"}, "cannot read /nonexistent"},
                    BadCall{"folder", {"/"}, "cannot read /"},
                    BadCall{"noFile", {}, "no capture file"},
                    BadCall{"badTime", {"--time", "2024-02-30T10:00:00", "-"}, "--time"},
                    BadCall{"timeWithoutValue", {"--time"}, "--time needs a value"},
                    BadCall{"unknownOption", {"--fast", "-"}, "unknown option --fast"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvaro::cli
