// The recorder on a scripted port and a clock the test moves: what it writes and says, poll by
// poll, with no process and no real time.
#include "recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "files/file_error.h"
#include "frames_text.h"
#include "json_lines.h"
#include "scripted_serial.h"

namespace kelvaro::cli {
namespace {

using test::jsonLines;

const std::string starFrame = test::starFrameText;

// Binary mode keeps the line ends as they were written, so counting newlines counts the file's
// own. A file that cannot be opened gives an empty string.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each test gets a new recorder, script, clock and pair of output streams. A test sets what the
// port will deliver in backend.log, moves the clock with at(), calls tick() for one poll, then
// reads out, err and the CSV.
class RecorderTest : public testing::Test {
  protected:
    // Members are initialised before this body runs, so recorder is constructed while options
    // still hold their defaults. The port and outputs are set here, before a test calls start().
    RecorderTest() {
        options.port = "/dev/ttyUSB0";
        options.csvPath = csvPath.string();
        options.jsonl = true;
        // A CSV left by an earlier run would add to the line counts, so it goes before the test as
        // well as after it.
        std::filesystem::remove(csvPath);
    }
    ~RecorderTest() override { std::filesystem::remove(csvPath); }

    // Moves the wall clock, which stamps the output, together with the steady clock, which paces
    // the retries. The minute stays 14:03, so second must stay below 60.
    void at(int second, std::int64_t steadyMs) {
        clock.set({2024, 5, 2, 14, 3, second, 120}, steadyMs);
    }
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        std::istringstream stream(err.str());
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The process id keeps test processes that run at the same time from sharing one file.
    const std::filesystem::path csvPath =
        std::filesystem::path(testing::TempDir()) /
        ("kelvaro-recorder-" + std::to_string(::getpid()) + ".csv");
    // The declaration order matters: recorder is constructed from the members above it, so it must
    // come last.
    RecordOptions options;
    test::ScriptedBackend backend;
    FixedClock clock{LocalTime{2024, 5, 2, 14, 3, 7, 120}, 10'000};
    std::ostringstream out, err;
    Recorder recorder{options, 9600, backend, clock, out, err};
};

// Every whole frame of a read is kept, in order, and the JSON lines and the CSV of one poll carry
// the one time of that poll.
TEST_F(RecorderTest, KeepsEveryFrameStampedWithItsPollsTime) {
    recorder.start();
    EXPECT_EQ(backend.log->calls, (std::vector<std::string>{"new /dev/ttyUSB0", "open /dev/ttyUSB0",
                                                            "configure /dev/ttyUSB0 9600"}));
    // Two whole frames and the first six characters of a third. The next poll delivers the rest
    // from character 6, so the third frame is complete only if the recorder kept the cut start.
    backend.log->incoming = starFrame + starFrame + "A,S,23";
    recorder.tick();
    at(8, 11'000);
    backend.log->incoming = starFrame.substr(6);
    recorder.tick();

    const auto lines = jsonLines(out.str());
    // Three frames of four lines each.
    ASSERT_EQ(lines.size(), 12u);
    const char* names[] = {"phase1", "phase2", "phase3", "sum"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["line"], names[i % 4]);
        EXPECT_EQ(lines[i]["time"],
                  i < 8 ? "2024-05-02T14:03:07+02:00" : "2024-05-02T14:03:08+02:00");
    }
    EXPECT_EQ(lines[8]["record"]["voltage"], 230.1);
    const std::string csv = fileText(csvPath);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 12);
    EXPECT_EQ(csv.find("2024-05-02 14.03.07, A,S,2301"), 0u);
    // The line cut between the two polls stands whole in the CSV, under the time of the poll that
    // ended it.
    EXPECT_NE(csv.find("2024-05-02 14.03.08, A,S,2301"), std::string::npos);
    EXPECT_EQ(err.str(), "");
}

// A port that fails is closed, opened again once a second, and each change said once: not at
// every try, as a user reading the terminal wants.
TEST_F(RecorderTest, SaysOnceWhenThePortFailsCannotBeOpenedAndReadsAgain) {
    recorder.start();
    // unplugged makes the read fail, and gone makes the later opens fail too, which gives the two
    // different messages expected below.
    backend.log->unplugged = true;
    backend.log->gone = {"/dev/ttyUSB0"};
    recorder.tick();
    // Thirty polls 100 ms apart take the steady clock from 10,000 to 13,000 ms. A try a second
    // falls at 11,000, 12,000 and 13,000, which are the three opens counted after the first.
    for (int i = 1; i <= 30; ++i) {
        at(7 + i / 10, 10'000 + i * 100);
        recorder.tick();
    }
    const auto opens = std::count(backend.log->calls.begin(), backend.log->calls.end(),
                                  std::string("open /dev/ttyUSB0"));
    EXPECT_EQ(opens, 1 + 3) << "the first open, then one a second";
    backend.log->unplugged = false;
    backend.log->gone.clear();
    // One second after the last try, so this tick is due to open the port, which now succeeds.
    at(11, 14'000);
    recorder.tick();
    EXPECT_EQ(errLines(),
              (std::vector<std::string>{
                  "kelvaro-cli record: /dev/ttyUSB0 failed: Input/output error; still trying",
                  "kelvaro-cli record: /dev/ttyUSB0 cannot be opened again: No such file or "
                  "directory; still trying once a second",
                  "kelvaro-cli record: /dev/ttyUSB0 reads again"}));
    // The message alone does not prove that frames flow again; this one must come out as four JSON
    // lines.
    backend.log->incoming = starFrame;
    recorder.tick();
    EXPECT_EQ(jsonLines(out.str()).size(), 4u);
}

// A sink as the recorder sees it: the readings it was given, and a state the test sets.
struct SeenSink : ReadingSink {
    std::vector<StoredReading>* published;
    SinkStatus* now;
    SeenSink(std::vector<StoredReading>& readings, SinkStatus& status)
        : published(&readings), now(&status) {}
    void publish(const StoredReading& reading) override { published->push_back(reading); }
    SinkStatus status() const override { return *now; }
    std::string name() const override { return "MQTT"; }
    std::string server() const override { return "broker 127.0.0.1:1883"; }
};

// Each reading goes to the sinks; their state is said at each change, the first included
// (a broker that answered before the port was open), not at each reading that waits.
TEST_F(RecorderTest, GivesEveryReadingToItsSinksAndSaysTheirChanges) {
    std::vector<StoredReading> published;
    SinkStatus status{SinkStatus::Link::connected, "", 0, 0};
    recorder.addSink(std::make_unique<SeenSink>(published, status));
    recorder.start();
    backend.log->incoming = starFrame + starFrame;
    recorder.tick();
    status = {SinkStatus::Link::unreachable, "Connection refused", 3, 0};
    recorder.tick();
    status.waiting = 40;
    recorder.tick();
    recorder.finish();
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].wiring, 'S');
    EXPECT_EQ(published[0].value({0, 0}), 2301);
    EXPECT_EQ(errLines(), (std::vector<std::string>{
                              "MQTT: connected; queue empty",
                              "MQTT: broker 127.0.0.1:1883 unreachable (Connection refused); 3 "
                              "readings waiting"}));
}

// A reading in any output is in the queues first: one that a queue cannot keep ends the record
// before the reading reaches the JSON lines or the readings CSV.
TEST_F(RecorderTest, AReadingReachesTheOutputsOnlyOnceQueued) {
    struct FullSink : SeenSink {
        using SeenSink::SeenSink;
        void publish(const StoredReading& reading) override {
            if (!published->empty()) {
                throw FileError("No space left on device");
            }
            SeenSink::publish(reading);
        }
    };
    const auto readingsPath = std::filesystem::path(csvPath).replace_extension(".readings.csv");
    std::filesystem::remove(readingsPath);
    options.readingsPath = readingsPath.string();
    std::vector<StoredReading> published;
    SinkStatus status;
    recorder.addSink(std::make_unique<FullSink>(published, status));
    recorder.start();
    backend.log->incoming = starFrame + starFrame;
    EXPECT_THROW(recorder.tick(), FileError);
    recorder.finish();
    EXPECT_EQ(published.size(), 1u);
    EXPECT_EQ(jsonLines(out.str()).size(), 4u);
    const std::string rows = fileText(readingsPath);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1 + 4) << rows;
    std::filesystem::remove(readingsPath);
}

TEST_F(RecorderTest, SaysWhatIsWrongWithAMalformedFrameAndGoesOn) {
    recorder.start();
    std::string bad = starFrame;
    bad.replace(bad.find("2298"), 4, "229.8");
    backend.log->incoming = bad + starFrame;
    recorder.tick();
    EXPECT_EQ(err.str(),
              "kelvaro-cli record: a malformed frame: line 2: the voltage \"229.8\" is not a "
              "number\n");
    // The JSON lines carry the good frame only, while the CSV below holds the four lines of both.
    EXPECT_EQ(jsonLines(out.str()).size(), 4u);
    const std::string csv = fileText(csvPath);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 8)
        << "the malformed frame is traced as it came";
}

TEST_F(RecorderTest, APortThatCannotBeOpenedIsNamed) {
    // At the start a port that does not open ends in an exception, unlike a port lost later, which
    // tick() keeps trying.
    backend.refusingOpen = {"/dev/ttyUSB0"};
    try {
        recorder.start();
        FAIL() << "started";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot open /dev/ttyUSB0: Permission denied (error 13)");
    }
}

}  // namespace
}  // namespace kelvaro::cli
