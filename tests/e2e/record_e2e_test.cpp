// The simulator on a pseudo-terminal, read through the virtual port library by the unchanged
// recorder, checked against what the simulator says it sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "acquisition/frame_boundary.h"
#include "acquisition/frame_parser.h"
#include "acquisition/trace_escapes.h"
#include "child_process.h"
#include "errors.h"
#include "json_lines.h"
#include "logged_frames.h"
#include "simulated_run.h"
#include "views/readings_csv.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

// The records of a frame, in the order the recorder prints them.
std::vector<nlohmann::json> recordsOf(const std::string& frame) {
    Phases phases;
    saveThreePhasesData(phases, std::vector<std::uint8_t>(frame.begin(), frame.end()));
    std::vector<nlohmann::json> records;
    for (const auto* list : {&phases.phase1, &phases.phase2, &phases.phase3, &phases.sum}) {
        for (const Phase& record : *list) {
            records.push_back(nlohmann::json::parse(record.toJson().dump()));
        }
    }
    return records;
}

// What the device meant by each line it sent, by list: the lines of every logged frame decoded
// alone, without the carriage returns that the cr fault adds. A frame with a byte above 127 is
// refused whole, so none of its lines may be stored.
std::map<std::string, std::set<std::string>> linesSent(const std::vector<nlohmann::json>& log) {
    std::map<std::string, std::set<std::string>> sent;
    for (const auto& entry : log) {
        std::string text = latin1Bytes(entry["text"]);
        std::erase(text, '\r');
        if (std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; })) {
            continue;
        }
        Phases phases;
        try {
            saveThreePhasesData(phases, std::vector<std::uint8_t>(text.begin(), text.end()));
        } catch (const FormatError&) {
            // A bad number: the lines before it are what the device sent well.
        }
        const std::pair<const char*, const PhaseList*> lists[] = {{"phase1", &phases.phase1},
                                                                  {"phase2", &phases.phase2},
                                                                  {"phase3", &phases.phase3},
                                                                  {"sum", &phases.sum}};
        for (const auto& [name, list] : lists) {
            for (const Phase& record : *list) {
                sent[name].insert(nlohmann::json::parse(record.toJson().dump()).dump());
            }
        }
    }
    return sent;
}

class RecordEndToEnd : public SimulatedRun {
  protected:
    std::unique_ptr<ChildProcess> startRecorder(const std::string& period) {
        return std::make_unique<ChildProcess>(
            "kelvaro-cli",
            std::vector<std::string>{"record", "--port", path("port"), "--period", period, "--csv",
                                     path("trace.csv"), "--jsonl", "--readings",
                                     path("readings.csv")},
            path("records.jsonl"), path("record.err"));
    }
};

class CleanRun : public RecordEndToEnd, public testing::WithParamInterface<const char*> {};

// One frame a second and one poll a second, wherever the polls fall: the recorder keeps every
// whole frame of each read, so each frame from the first one read is decoded to its records.
TEST_P(CleanRun, EveryFrameReceivedWholeIsDecodedToItsRecords) {
    auto sim = startSimulator(
        {"--mode", GetParam(), "--period-ms", "1000", "--count", "4", "--seed", "11"});
    auto recorder = startRecorder("1");
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0) << readFile(path("sim.err"));
    EXPECT_EQ(recorder->stop(), 0) << readFile(path("record.err"));

    std::vector<std::vector<nlohmann::json>> sent;  // the records of each frame, in order
    for (const auto& frame : loggedFrames()) {
        sent.push_back(recordsOf(latin1Bytes(frame["text"])));
        ASSERT_EQ(sent.back().size(), 4u);
    }
    ASSERT_EQ(sent.size(), 4u);
    std::vector<nlohmann::json> decoded;
    for (const auto& line : jsonLines(readFile(path("records.jsonl")))) {
        decoded.push_back(line["record"]);
    }
    ASSERT_GE(decoded.size(), 4u) << readFile(path("record.err"));
    const std::vector<nlohmann::json> firstDecoded(decoded.begin(), decoded.begin() + 4);
    const auto first = std::find(sent.begin(), sent.end(), firstDecoded);
    ASSERT_LE(first - sent.begin(), 1) << "the first frame decoded is not one of the first two";
    std::vector<nlohmann::json> expected;
    for (auto frame = first; frame != sent.end(); ++frame) {
        expected.insert(expected.end(), frame->begin(), frame->end());
    }
    EXPECT_EQ(decoded, expected);
    // The readings CSV holds the same frames, a row a line, each after its poll's time.
    std::string readings;
    const auto frames = loggedFrames();
    for (auto frame = frames.begin() + (first - sent.begin()); frame != frames.end(); ++frame) {
        readings += readingsOf(latin1Bytes((*frame)["text"]));
    }
    const std::string written = readFile(path("readings.csv"));
    ASSERT_EQ(written.rfind(std::string(readingsHeader), 0), 0u) << written;
    EXPECT_EQ(withoutTimes(written.substr(readingsHeader.size())), withoutTimes(readings));
    EXPECT_EQ(expected.front()["mode"],
              std::string(1, static_cast<char>(std::toupper(GetParam()[0]))));

    // Each file the recorder wrote, read back by show data at a reading's time, gives the
    // values of the frame the device sent then, as the readings CSV writes them.
    std::vector<std::string> times;  // of each reading, from its rows
    std::istringstream rows(written.substr(readingsHeader.size()));
    for (std::string row; std::getline(rows, row);) {
        if (row.find(",phase1,") != std::string::npos) {
            times.push_back(row.substr(0, row.find(',')));
        }
    }
    ASSERT_EQ(times.size(), static_cast<std::size_t>(sent.end() - first));
    for (const char* file : {"trace.csv", "readings.csv", "records.jsonl"}) {
        for (std::size_t reading = 0; reading < times.size(); ++reading) {
            if (std::count(times.begin(), times.end(), times[reading]) > 1) {
                continue;  // two polls in one second: the last of them is shown
            }
            ChildProcess show("kelvaro-cli", {"show", "data", "--at", times[reading], path(file)},
                              path("show.json"), path("show.err"));
            ASSERT_EQ(show.waitFor(childWaitSeconds), 0)
                << file << ": " << readFile(path("show.err"));
            const auto shown = nlohmann::ordered_json::parse(readFile(path("show.json")));
            EXPECT_EQ(shown["time"], times[reading]) << file;
            std::string shownRows;
            for (const char* line : {"phase1", "phase2", "phase3", "sum"}) {
                shownRows += rowOfValues(line, shown["wiring"], shown[line]);
            }
            const auto frame =
                frames.begin() + (first - sent.begin()) + static_cast<std::ptrdiff_t>(reading);
            EXPECT_EQ(shownRows, withoutTimes(readingsOf(latin1Bytes((*frame)["text"]))))
                << file << " at " << times[reading];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Wiring, CleanRun, testing::Values("star", "delta", "mono"));

// A frame that could not be stored (a byte above 127) is traced escaped, its lines marked.
bool wellFormedTraceLine(const std::string& line) {
    static const std::regex shape(
        R"(\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d, (A|B|C|ABC),[^,\n]*(,[^,\n]*){10}(\r?|,not stored))");
    static const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d, )");
    const auto stamps = std::distance(std::sregex_iterator(line.begin(), line.end(), stamp),
                                      std::sregex_iterator());
    return std::regex_match(line, shape) && stamps == 1;
}

TEST_F(RecordEndToEnd, EveryFaultLeavesTheRecorderRunningAndTheCsvWellFormed) {
    auto sim = startSimulator({"--period-ms", "150", "--count", "40", "--seed", "3", "--baud",
                               "921600", "--faults",
                               "garbage=0.3,high-byte=0.2,bad-number=0.2,cr=0.3,split=0.2,"
                               "burst=0.15"});
    auto recorder = startRecorder("0");
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0) << readFile(path("sim.err"));
    EXPECT_FALSE(recorder->waitFor(0.5)) << "the recorder stopped by itself";
    EXPECT_EQ(recorder->stop(), 0) << readFile(path("record.err"));

    const std::string csv = readFile(path("trace.csv"));
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv.back(), '\n');
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(wellFormedTraceLine(line)) << line;
    }
    const auto records = jsonLines(readFile(path("records.jsonl")));
    EXPECT_FALSE(records.empty());
    // Nothing shifted, invented or ten times too large: each record is a line the device sent,
    // in the list of its place in the frame.
    const auto sent = linesSent(loggedFrames());
    for (const auto& line : records) {
        const std::string record = line["record"].dump();
        EXPECT_TRUE(sent.at(line["line"]).contains(record)) << line.dump();
    }
    // The simulator went away at the end: the recorder said so once.
    const std::string errors = readFile(path("record.err"));
    EXPECT_NE(errors.find("failed: Input/output error"), std::string::npos) << errors;
}

// Each frame the simulator sent with a byte above 127 is in the trace CSV as it came, its byte
// escaped and each of its lines marked as not stored, and none of its lines is a record; the
// frames between are traced and stored as ever.
TEST_F(RecordEndToEnd, FramesWithAByteAbove127AreTracedMarkedAndNeverStored) {
    auto sim = startSimulator(
        {"--period-ms", "150", "--count", "24", "--seed", "5", "--faults", "high-byte=0.5"});
    auto recorder = startRecorder("0");
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0) << readFile(path("sim.err"));
    EXPECT_EQ(recorder->stop(), 0) << readFile(path("record.err"));

    // The lines of each frame sent, as the trace writes them after the time. A byte above 127
    // in place of a line letter or a line feed leaves no whole frame: those bytes are rejected.
    std::vector<std::string> marked;
    std::vector<std::string> plain;
    for (const auto& entry : loggedFrames()) {
        const std::string text = latin1Bytes(entry["text"]);
        const auto bytes =
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        const FrameStarts starts = findFrameStarts(bytes);
        if (starts.complete != 0 || starts.completeEnd != text.size()) {
            continue;
        }
        const bool high = std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; });
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("T")) {
                line.replace(0, 1, "ABC");
            }
            (high ? marked : plain)
                .push_back(
                    high ? escapedDeviceBytes(std::span(
                               reinterpret_cast<const std::uint8_t*>(line.data()), line.size())) +
                               std::string(notStoredMark)
                         : line);
        }
    }
    ASSERT_GE(marked.size(), 8u) << "the simulator sent fewer than two such frames";
    const std::string csv = readFile(path("trace.csv"));
    EXPECT_TRUE(std::none_of(csv.begin(), csv.end(), [](char c) { return c & 0x80; }));
    std::vector<std::string> tracedMarked;
    std::vector<std::string> tracedPlain;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(wellFormedTraceLine(line)) << line;
        const std::string afterTime = line.substr(line.find(", ") + 2);
        (isNotStoredLine(line) ? tracedMarked : tracedPlain).push_back(afterTime);
    }
    // Frames sent before the recorder opened the port are not read: the rest are, in order.
    ASSERT_FALSE(tracedMarked.empty());
    ASSERT_LE(tracedMarked.size(), marked.size());
    EXPECT_GE(tracedMarked.size() + 8, marked.size());
    EXPECT_TRUE(std::equal(tracedMarked.begin(), tracedMarked.end(),
                           marked.end() - static_cast<std::ptrdiff_t>(tracedMarked.size())))
        << testing::PrintToString(tracedMarked) << "\n"
        << testing::PrintToString(marked);
    EXPECT_TRUE(std::equal(tracedPlain.begin(), tracedPlain.end(),
                           plain.end() - static_cast<std::ptrdiff_t>(tracedPlain.size())));
    const auto sent = linesSent(loggedFrames());  // the frames without such a byte
    const auto records = jsonLines(readFile(path("records.jsonl")));
    EXPECT_EQ(records.size(), tracedPlain.size());
    for (const auto& line : records) {
        EXPECT_TRUE(sent.at(line["line"]).contains(line["record"].dump())) << line.dump();
    }
}

// Polling once a display frame, most frames arrive in two reads: each is still decoded once.
TEST_F(RecordEndToEnd, FramesCutAcrossPollsAreDecoded) {
    constexpr int frames = 50;
    auto sim =
        startSimulator({"--period-ms", "100", "--count", std::to_string(frames), "--seed", "7"});
    auto recorder = startRecorder("0");
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0) << readFile(path("sim.err"));
    EXPECT_EQ(recorder->stop(), 0) << readFile(path("record.err"));

    const auto log = loggedFrames();
    const auto sent = linesSent(log);
    std::vector<std::string> firstLines;  // of the frames sent, in order
    for (const auto& entry : log) {
        firstLines.push_back(recordsOf(latin1Bytes(entry["text"])).front().dump());
    }
    std::optional<std::size_t> first;  // the first frame decoded
    int decoded = 0;
    for (const auto& line : jsonLines(readFile(path("records.jsonl")))) {
        const std::string record = line["record"].dump();
        EXPECT_TRUE(sent.at(line["line"]).contains(record)) << line.dump();
        if (line["line"] == "phase1") {
            ++decoded;
            if (!first) {
                first = static_cast<std::size_t>(
                    std::find(firstLines.begin(), firstLines.end(), record) - firstLines.begin());
            }
        }
    }
    // Frames sent before the recorder opened the port wait in one read, of which only the last
    // frame counts: the share is taken from the first frame decoded on.
    ASSERT_TRUE(first.has_value());
    const auto after = static_cast<int>(firstLines.size() - *first);
    EXPECT_GE(decoded * 100, after * 95) << decoded << " of " << after << "\n"
                                         << readFile(path("record.err"));
}

// At 2400 baud a frame takes most of a second on the line, and a device sending one a second
// keeps its phase with a poll a second: every read ends at the same place of a frame. Wherever
// that is, every frame from the first one read is stored. Four recorders run side by side, each
// started at another point of the frame period.
TEST_F(RecordEndToEnd, ASlowLineLosesNoFrameWhereverThePollsFall) {
    constexpr int frames = 10;
    const int offsetsMs[] = {0, 250, 500, 750};
    std::vector<std::unique_ptr<ChildProcess>> sims, recorders;
    for (int offset : offsetsMs) {
        const std::string name = std::to_string(offset);
        sims.push_back(std::make_unique<ChildProcess>(
            "kelvaro-sim",
            std::vector<std::string>{"--baud", "2400", "--period-ms", "1000", "--count",
                                     std::to_string(frames), "--seed", name, "--pty", "--link",
                                     path("port" + name), "--log", path("sim" + name + ".log")},
            path("sim" + name + ".out"), path("sim" + name + ".err")));
    }
    setenv("KELVARO_VIRTUAL_PORTS",
           (path("port0") + ":" + path("port250") + ":" + path("port500") + ":" + path("port750"))
               .c_str(),
           1);
    const auto start = std::chrono::steady_clock::now();
    for (int offset : offsetsMs) {
        const std::string name = std::to_string(offset);
        ASSERT_TRUE(waitForPath(path("port" + name), childWaitSeconds));
        std::this_thread::sleep_until(start + std::chrono::milliseconds(offset));
        recorders.push_back(std::make_unique<ChildProcess>(
            "kelvaro-cli",
            std::vector<std::string>{"record", "--port", path("port" + name), "--period", "1",
                                     "--jsonl"},
            path("records" + name + ".jsonl"), path("record" + name + ".err")));
    }
    for (std::size_t i = 0; i < sims.size(); ++i) {
        EXPECT_EQ(sims[i]->waitFor(childWaitSeconds), 0);
        EXPECT_EQ(recorders[i]->stop(), 0);
    }
    for (int offset : offsetsMs) {
        const std::string name = std::to_string(offset);
        std::vector<std::string> sent;
        for (const auto& entry : jsonLines(readFile(path("sim" + name + ".log")))) {
            sent.push_back(recordsOf(latin1Bytes(entry["text"])).front().dump());
        }
        std::vector<std::string> stored;
        for (const auto& line : jsonLines(readFile(path("records" + name + ".jsonl")))) {
            if (line["line"] == "phase1") {
                stored.push_back(line["record"].dump());
            }
        }
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(frames));
        ASSERT_FALSE(stored.empty()) << "offset " << offset << " ms: no frame stored\n"
                                     << readFile(path("record" + name + ".err"));
        // Frames sent before the recorder opened the port may be gone; from the first one read,
        // none may be missing.
        const auto first = std::find(sent.begin(), sent.end(), stored.front());
        ASSERT_LE(first - sent.begin(), 1) << "offset " << offset << " ms";
        EXPECT_EQ(stored, std::vector<std::string>(first, sent.end()))
            << "offset " << offset << " ms";
    }
}

TEST_F(RecordEndToEnd, APortThatCannotBeOpenedIsAClearError) {
    ChildProcess recorder("kelvaro-cli", {"record", "--port", path("no-such-port"), "--jsonl"},
                          path("records.jsonl"), path("record.err"));
    EXPECT_EQ(recorder.waitFor(childWaitSeconds), 2);
    const std::string errors = readFile(path("record.err"));
    EXPECT_NE(errors.find("cannot open " + path("no-such-port") + ": No such file or directory"),
              std::string::npos)
        << errors;
}

// A second recorder on the port of a running one is refused with what to do, and reads nothing
// from it: the first keeps every frame the device sends, in order, to the last.
TEST_F(RecordEndToEnd, ASecondRecorderIsRefusedThePortAndTheFirstKeepsEveryFrame) {
    auto sim = startSimulator({"--period-ms", "100", "--seed", "3"});
    auto first = startRecorder("0");
    ASSERT_TRUE(waitForText(path("records.jsonl"), "\"line\"", childWaitSeconds))
        << readFile(path("record.err"));
    ChildProcess second("kelvaro-cli", {"record", "--port", path("port"), "--jsonl"},
                        path("second.jsonl"), path("second.err"));
    EXPECT_EQ(second.waitFor(childWaitSeconds), 2);
    EXPECT_EQ(readFile(path("second.err")),
              "kelvaro-cli record: cannot open " + path("port") + ": " + path("port") +
                  " is in use by another program. Close the other program, or choose another "
                  "port (error " +
                  std::to_string(EBUSY) + ")\n");
    EXPECT_EQ(readFile(path("second.jsonl")), "");
    // Ten frames more read by the first after the refusal, before the device stops.
    const std::size_t recordsAtRefusal = jsonLines(readFile(path("records.jsonl"))).size();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(childWaitSeconds);
    while (jsonLines(readFile(path("records.jsonl"))).size() < recordsAtRefusal + 40 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(sim->stop(), 0) << readFile(path("sim.err"));
    EXPECT_EQ(first->stop(), 0) << readFile(path("record.err"));

    // A stop may cut the last frame short, or close the terminal before it passes it on: the
    // recorder cannot have had that one.
    std::vector<std::vector<nlohmann::json>> sent;
    for (const auto& frame : loggedFrames()) {
        try {
            sent.push_back(recordsOf(latin1Bytes(frame["text"])));
        } catch (const FormatError&) {
            sent.emplace_back();
        }
    }
    std::vector<nlohmann::json> decoded;
    for (const auto& line : jsonLines(readFile(path("records.jsonl")))) {
        decoded.push_back(line["record"]);
    }
    ASSERT_GE(decoded.size(), 4u);
    const auto firstRead =
        std::find(sent.begin(), sent.end(),
                  std::vector<nlohmann::json>(decoded.begin(), decoded.begin() + 4));
    ASSERT_NE(firstRead, sent.end()) << "the first frame recorded was not sent";
    std::vector<nlohmann::json> expected;
    for (auto frame = firstRead; frame + 1 < sent.end(); ++frame) {
        ASSERT_EQ(frame->size(), 4u);
        expected.insert(expected.end(), frame->begin(), frame->end());
    }
    if (decoded != expected) {
        expected.insert(expected.end(), sent.back().begin(), sent.back().end());
    }
    EXPECT_EQ(decoded, expected);
    EXPECT_GE(decoded.size(), recordsAtRefusal + 40);
}

TEST_F(RecordEndToEnd, TheRecorderResumesWhenTheDeviceComesBack) {
    auto first = startSimulator({"--period-ms", "200", "--count", "3"});
    auto recorder = startRecorder("0");
    EXPECT_EQ(first->waitFor(childWaitSeconds), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto second = startSimulator({"--period-ms", "200", "--seed", "5"});
    EXPECT_TRUE(waitForText(path("record.err"), "reads again", childWaitSeconds))
        << readFile(path("record.err"));
    EXPECT_EQ(recorder->stop(), 0);
    EXPECT_EQ(second->stop(), 0);
}

// A full disk or a closed pipe is a failure said in words, never a cut file and exit code 0.
TEST_F(RecordEndToEnd, AWriteThatFailsIsSaidAndEndsTheProgram) {
    const std::string sample = std::string(KELVARO_SAMPLES_DIR) + "/star-frame.txt";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"decode", sample}, {"show", "graphs", sample}}) {
        ChildProcess program("kelvaro-cli", args, "/dev/full", path("err"));
        EXPECT_EQ(program.waitFor(childWaitSeconds), 2) << args[0];
        EXPECT_EQ(readFile(path("err")), "kelvaro-cli " + args[0] +
                                             ": cannot write standard output: No space left on "
                                             "device\n");
    }
    auto sim = startSimulator({"--period-ms", "100"});
    ChildProcess csv("kelvaro-cli", {"record", "--port", path("port"), "--csv", "/dev/full"},
                     path("out"), path("err"));
    EXPECT_EQ(csv.waitFor(childWaitSeconds), 2);
    EXPECT_EQ(readFile(path("err")),
              "kelvaro-cli record: cannot write /dev/full: No space left on device\n");
    ChildProcess jsonl("kelvaro-cli", {"record", "--port", path("port"), "--jsonl"}, "/dev/full",
                       path("err"));
    EXPECT_EQ(jsonl.waitFor(childWaitSeconds), 2);
    EXPECT_EQ(readFile(path("err")),
              "kelvaro-cli record: cannot write standard output: No space left on device\n");
}

// A simulator started just after another was stopped keeps its link: the old one removes only
// its own.
TEST_F(RecordEndToEnd, ASimulatorStoppedRemovesOnlyItsOwnLink) {
    auto first = startSimulator({"--period-ms", "1000"});
    const fs::path firstTerminal = fs::read_symlink(path("port"));
    fs::remove(path("port"));
    auto second = startSimulator({"--period-ms", "1000"});
    const fs::path secondTerminal = fs::read_symlink(path("port"));
    ASSERT_NE(firstTerminal, secondTerminal);
    EXPECT_EQ(first->stop(), 0);
    EXPECT_EQ(fs::read_symlink(path("port")), secondTerminal);
    EXPECT_EQ(second->stop(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("port"))));
}

TEST_F(RecordEndToEnd, PortsListsTheVirtualPort) {
    auto sim = startSimulator({"--period-ms", "1000"});
    ChildProcess ports("kelvaro-cli", {"ports"}, path("ports.out"), path("ports.err"));
    EXPECT_EQ(ports.waitFor(childWaitSeconds), 0);
    EXPECT_EQ(readFile(path("ports.out")), path("port") + "\n");
}

}  // namespace
}  // namespace kelvaro::test
