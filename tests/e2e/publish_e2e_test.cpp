// The recorder publishing to a real Mosquitto broker: every reading the simulator sent arrives
// with its exact values, in order per phase, also across a stop of the broker; a wrong password
// is said once and not tried in a storm; Home Assistant finds the meter; settings that cannot
// serve end the command before the port is read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "influx_server.h"
#include "logged_frames.h"
#include "mqtt_broker.h"
#include "published_readings.h"
#include "recordings/recording_readings.h"
#include "simulated_run.h"

namespace kelvaro::test {
namespace {

class PublishEndToEnd : public SimulatedRun {
  protected:
    // Its standard output in NAME.out, its standard error in NAME.err.
    std::unique_ptr<ChildProcess> startRecorder(const std::string& broker,
                                                std::vector<std::string> more = {},
                                                const std::string& name = "record") {
        std::vector<std::string> args{"record", "--port",      path("port"), "--device",
                                      "bench1", "--queue-dir", path("queue")};
        if (!broker.empty()) {
            args.insert(args.end(), {"--mqtt", broker});
        }
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<ChildProcess>("kelvaro-cli", args, path(name + ".out"),
                                              path(name + ".err"));
    }

    void expectEveryPointSent(const InfluxServer& influx) {
        const auto points = pointsPerPhase(influx);
        ASSERT_TRUE(points.contains("phase1")) << readFile(path("record.err"));
        const auto sent = rowsSentFrom(loggedFrames(), points.at("phase1").front());
        ASSERT_TRUE(sent.contains("phase1")) << points.at("phase1").front();
        EXPECT_LE(loggedFrames().size() - sent.at("phase1").size(), 1u);
        for (const char* line : readingLinesSent) {
            EXPECT_EQ(points.at(line), sent.at(line)) << line;
        }
    }

    void expectEveryReadingSent(const std::vector<ReceivedMessage>& messages) {
        const auto received = rowsPerPhase(messages);
        ASSERT_TRUE(received.contains("phase1")) << readFile(path("record.err"));
        const auto sent = rowsSent(loggedFrames(), received.at("phase1").front());
        // A frame sent before the recorder opened the port may be gone; from the first one
        // published, none may be missing.
        EXPECT_LE(loggedFrames().size() - sent.at("phase1").size(), 1u);
        for (const char* line : readingLinesSent) {
            EXPECT_EQ(received.at(line), sent.at(line)) << line;
        }
    }
};

class EveryReading : public PublishEndToEnd, public testing::WithParamInterface<const char*> {};

// In either protocol.
TEST_P(EveryReading, ArrivesInOrderWithItsValues) {
    MosquittoBroker broker(dir_ / "broker");
    MqttSubscriber subscriber(broker.port(), {"kelvaro/#"});
    auto sim =
        startSimulator({"--mode", "delta", "--period-ms", "500", "--count", "8", "--seed", "5"});
    auto recorder = startRecorder(broker.url(), {"--mqtt-version", GetParam()});
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0) << readFile(path("sim.err"));
    EXPECT_TRUE(
        subscriber.waitUntil([](const auto& m) { return readingsIn(m) >= 7; }, childWaitSeconds))
        << readFile(path("record.err"));
    EXPECT_EQ(recorder->stop(), 0) << readFile(path("record.err"));
    ASSERT_TRUE(subscriber.waitUntil(
        [](const auto& m) { return !m.empty() && m.back().payload == "offline"; },
        childWaitSeconds));
    const auto messages = subscriber.messages();
    expectEveryReadingSent(messages);
    EXPECT_EQ(messages.front().topic, "kelvaro/bench1/availability");
    EXPECT_EQ(messages.front().payload, "online");
    const std::string said = readFile(path("record.err"));
    EXPECT_NE(said.find("MQTT: connected; "), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Mqtt, EveryReading, testing::Values("3.1.1", "5"));

// The broker goes away for 15 s while the device goes on: the readings wait in the queue and go
// out in order when it is back; the subscriber's session keeps what came while it was away.
TEST_F(PublishEndToEnd, ServersStoppedForAWhileLoseNoReading) {
    MosquittoBroker broker(dir_ / "broker");
    InfluxServer influx(dir_ / "influx");
    MqttSubscriber subscriber(broker.port(), {"kelvaro/#"});
    auto sim = startSimulator({"--period-ms", "1000", "--count", "24", "--seed", "9"});
    auto recorder = startRecorder(broker.url(), {"--influx", influx.writeUrl()});
    ASSERT_TRUE(
        subscriber.waitUntil([](const auto& m) { return readingsIn(m) >= 3; }, childWaitSeconds))
        << readFile(path("record.err"));
    broker.stop();
    influx.stop();
    std::this_thread::sleep_for(std::chrono::seconds(15));
    broker.start();
    influx.start();
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0) << readFile(path("sim.err"));
    const std::size_t frames = loggedFrames().size();
    EXPECT_TRUE(subscriber.waitUntil([&](const auto& m) { return readingsIn(m) + 1 >= frames; },
                                     childWaitSeconds))
        << readFile(path("record.err"));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(childWaitSeconds);
    while (pointsPerPhase(influx)["sum"].size() + 1 < frames &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(recorder->stop(), 0) << readFile(path("record.err"));
    expectEveryReadingSent(subscriber.messages());
    expectEveryPointSent(influx);
    const std::string said = readFile(path("record.err"));
    const std::string url = influx.writeUrl();
    EXPECT_NE(said.find("InfluxDB: server " + url.substr(7, url.find('/', 7) - 7) +
                        " unreachable (Couldn't connect to server (Connection refused)); "),
              std::string::npos)
        << said;
    EXPECT_NE(
        said.find("MQTT: broker " + broker.url().substr(7) + " unreachable (Connection refused); "),
        std::string::npos)
        << said;
}

// Readings recorded while no server was there wait in the queue through the recorder's end;
// the next recorder on that queue sends them first, in order, with its own after them.
TEST_F(PublishEndToEnd, ARestartSendsWhatTheQueueStillHolds) {
    const int port = freeLoopbackPort();
    auto first = startSimulator({"--period-ms", "500", "--count", "4", "--seed", "21"});
    auto away = startRecorder("mqtt://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(first->waitFor(childWaitSeconds), 0);
    EXPECT_EQ(away->stop(), 0);
    const auto sentFirst = loggedFrames();
    EXPECT_NE(readFile(path("record.err")).find("unreachable (Connection refused)"),
              std::string::npos)
        << readFile(path("record.err"));

    MosquittoBroker broker(dir_ / "broker", {.port = port});
    MqttSubscriber subscriber(broker.port(), {"kelvaro/#"});
    auto second = startSimulator({"--period-ms", "500", "--count", "4", "--seed", "22"});
    auto back = startRecorder(broker.url());
    EXPECT_EQ(second->waitFor(childWaitSeconds), 0);
    const std::size_t frames = sentFirst.size() + loggedFrames().size();
    EXPECT_TRUE(subscriber.waitUntil([&](const auto& m) { return readingsIn(m) + 2 >= frames; },
                                     childWaitSeconds))
        << readFile(path("record.err"));
    EXPECT_EQ(back->stop(), 0);
    const auto received = rowsPerPhase(subscriber.messages()).at("phase1");
    std::vector<std::string> sent;
    for (const auto& log : {sentFirst, loggedFrames()}) {
        for (const auto& frame : log) {
            const std::string rows = withoutTimes(readingsOf(latin1Bytes(frame["text"])));
            sent.push_back(rows.substr(0, rows.find('\n') + 1));
        }
    }
    // Each run may miss the frame sent before its recorder opened the port.
    std::vector<std::string> expected;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(expected), [&](const auto& row) {
        return std::find(received.begin(), received.end(), row) != received.end();
    });
    EXPECT_EQ(received, expected);
    EXPECT_GE(received.size() + 2, sent.size());
    EXPECT_NE(std::find(received.begin(), received.end(), sent[sentFirst.size() - 1]),
              received.end())
        << "the last reading of the first run did not arrive";
}

// Two meters named by default, on ports of one last name in two folders ("a/ttyUSB0" and
// "b/ttyUSB0"), or on USB adapters that give serial numbers: each publishes to a series of its
// own, topic and tag, which keeps every reading it sent; each recorder says its name at the start.
class TwoMeters : public PublishEndToEnd, public testing::WithParamInterface<bool> {
  protected:
    struct Meter {
        std::string port;
        std::string name;
        std::string said;
        std::unique_ptr<ChildProcess> sim;
        std::unique_ptr<ChildProcess> recorder;
    };

    std::vector<nlohmann::json> logOf(const std::string& folder) const {
        return jsonLines(readFile(path(folder + "/sim.log")));
    }
};

TEST_P(TwoMeters, PublishToASeriesEachAndKeepEveryReading) {
    const bool usb = GetParam();
    MosquittoBroker broker(dir_ / "broker");
    InfluxServer influx(dir_ / "influx");
    MqttSubscriber subscriber(broker.port(), {"kelvaro/#"});
    std::vector<Meter> meters;
    for (const char* folder : {"a", "b"}) {
        std::filesystem::create_directories(dir_ / folder);
        Meter meter;
        meter.port = path(std::string(folder) + "/ttyUSB0");
        if (usb) {
            meter.name = std::string("usb-K-000") + (folder[0] == 'a' ? "1" : "2");
            meter.said = meter.name + ", the serial number of the USB adapter of " + meter.port;
        } else {
            meter.name =
                std::regex_replace(meter.port.substr(1), std::regex("[^A-Za-z0-9_-]"), "_");
            meter.said = meter.name + ", made from the port's path " + meter.port;
        }
        meters.push_back(std::move(meter));
    }
    setenv("KELVARO_VIRTUAL_PORTS", (meters[0].port + ":" + meters[1].port).c_str(), 1);
    if (usb) {
        setenv("KELVARO_VIRTUAL_USB_SERIALS",
               (meters[0].port + "=K-0001:" + meters[1].port + "=K-0002").c_str(), 1);
    } else {
        unsetenv("KELVARO_VIRTUAL_USB_SERIALS");
    }
    int seed = 31;
    for (Meter& meter : meters) {
        const std::string folder = std::filesystem::path(meter.port).parent_path().string();
        meter.sim = std::make_unique<ChildProcess>(
            "kelvaro-sim",
            std::vector<std::string>{"--period-ms", "500", "--count", "8", "--seed",
                                     std::to_string(seed++), "--pty", "--link", meter.port, "--log",
                                     folder + "/sim.log"},
            folder + "/sim.out", folder + "/sim.err");
        ASSERT_TRUE(waitForPath(meter.port, childWaitSeconds)) << readFile(folder + "/sim.err");
        meter.recorder = std::make_unique<ChildProcess>(
            "kelvaro-cli",
            std::vector<std::string>{"record", "--port", meter.port, "--queue-dir", path("queue"),
                                     "--mqtt", broker.url(), "--influx", influx.writeUrl()},
            folder + "/record.out", folder + "/record.err");
    }
    const auto readingsOf = [](const std::vector<ReceivedMessage>& all, const std::string& name) {
        std::vector<ReceivedMessage> mine;
        std::copy_if(
            all.begin(), all.end(), std::back_inserter(mine),
            [&](const ReceivedMessage& m) { return m.topic.starts_with("kelvaro/" + name + "/"); });
        return mine;
    };
    for (Meter& meter : meters) {
        EXPECT_EQ(meter.sim->waitFor(childWaitSeconds), 0);
    }
    for (const Meter& meter : meters) {
        const std::string folder = std::filesystem::path(meter.port).parent_path().string();
        const std::size_t frames = logOf(folder).size();
        EXPECT_TRUE(subscriber.waitUntil(
            [&](const auto& m) { return readingsIn(readingsOf(m, meter.name)) + 1 >= frames; },
            childWaitSeconds))
            << readFile(folder + "/record.err");
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(childWaitSeconds);
        while (pointsPerPhase(influx, meter.name)["sum"].size() + 1 < frames &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    const auto messages = subscriber.messages();
    for (Meter& meter : meters) {
        const std::string folder = std::filesystem::path(meter.port).parent_path().string();
        EXPECT_EQ(meter.recorder->stop(), 0) << readFile(folder + "/record.err");
        const std::string said = readFile(folder + "/record.err");
        EXPECT_EQ(said.rfind("kelvaro-cli record: publishing as " + meter.said +
                                 " (--device NAME names the meter otherwise)\n",
                             0),
                  0u)
            << said;
        const auto log = logOf(folder);
        const auto received = rowsPerPhase(readingsOf(messages, meter.name));
        ASSERT_TRUE(received.contains("phase1")) << said;
        const auto sent = rowsSent(log, received.at("phase1").front());
        EXPECT_LE(log.size() - sent.at("phase1").size(), 1u);
        const auto points = pointsPerPhase(influx, meter.name);
        ASSERT_TRUE(points.contains("phase1")) << said;
        const auto sentPoints = rowsSentFrom(log, points.at("phase1").front());
        EXPECT_LE(log.size() - sentPoints.at("phase1").size(), 1u);
        for (const char* line : readingLinesSent) {
            EXPECT_EQ(received.at(line), sent.at(line)) << meter.name << " " << line;
            EXPECT_EQ(points.at(line), sentPoints.at(line)) << meter.name << " " << line;
        }
    }
    // No reading went anywhere but to the two meters' own topics.
    for (const ReceivedMessage& message : messages) {
        EXPECT_TRUE(message.topic.starts_with("kelvaro/" + meters[0].name + "/") ||
                    message.topic.starts_with("kelvaro/" + meters[1].name + "/"))
            << message.topic;
    }
    unsetenv("KELVARO_VIRTUAL_USB_SERIALS");
}

INSTANTIATE_TEST_SUITE_P(DefaultNames, TwoMeters, testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "UsbSerialNumbers" : "PortPaths";
                         });

// InfluxDB keeps every reading once, with its values: two that came in one second both.
TEST_F(PublishEndToEnd, InfluxDbGetsEveryReadingOnce) {
    InfluxServer influx(dir_ / "influx");
    auto sim =
        startSimulator({"--mode", "delta", "--period-ms", "400", "--count", "10", "--seed", "4"});
    auto recorder = startRecorder("", {"--influx", influx.writeUrl()});
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0) << readFile(path("sim.err"));
    EXPECT_EQ(recorder->stop(), 0) << readFile(path("record.err"));
    expectEveryPointSent(influx);
}

// The readings of the recording files, each once, by its time and its rows.
std::map<std::string, StoredReading> recordedReadings(const std::vector<std::string>& files) {
    std::map<std::string, StoredReading> readings;
    for (const std::string& file : files) {
        if (!std::filesystem::exists(file) || std::filesystem::file_size(file) == 0) {
            continue;  // killed before it wrote
        }
        readRecording(file, [&](const StoredReading& reading) {
            readings[std::to_string(reading.time) + " " + withoutTimes(readingsRows(reading))] =
                reading;
        });
    }
    return readings;
}

// Waits until the file holds so many lines.
bool waitForLines(const std::string& file, std::size_t lines, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const std::string text = readFile(file);
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The recorder killed (SIGKILL) and started again 15 times, each start within the second of
// the last reading before it, at a frame every 100 ms: every reading that any of its outputs
// holds (its JSON lines, its readings CSV, its trace CSV) is in InfluxDB once, within its
// second, none replaced by another of the same second, and at the broker.
TEST_F(PublishEndToEnd, ARecorderKilledAndStartedAgainLosesNoReading) {
    MosquittoBroker broker(dir_ / "broker");
    InfluxServer influx(dir_ / "influx");
    MqttSubscriber subscriber(broker.port(), {"kelvaro/bench1/#"});
    auto sim = startSimulator({"--period-ms", "100", "--count", "100000", "--seed", "31"});
    constexpr int kills = 15;
    std::vector<std::string> outputs;
    std::unique_ptr<ChildProcess> recorder;
    for (int run = 0; run <= kills; ++run) {
        const std::string name = "run" + std::to_string(run);
        recorder = startRecorder(broker.url(),
                                 {"--influx", influx.writeUrl(), "--jsonl", "--readings",
                                  path(name + ".readings.csv"), "--csv", path(name + ".trace.csv")},
                                 name);
        outputs.insert(outputs.end(), {path(name + ".out"), path(name + ".readings.csv"),
                                       path(name + ".trace.csv")});
        // One to three readings, then the kill, at another moment of a reading each time.
        ASSERT_TRUE(waitForLines(path(name + ".out"), 4 * (1 + run % 3), childWaitSeconds))
            << readFile(path(name + ".err"));
        if (run < kills) {
            recorder->signal(SIGKILL);
            EXPECT_EQ(recorder->waitFor(childWaitSeconds), -SIGKILL);
        }
    }
    const auto recorded = recordedReadings(outputs);
    ASSERT_GE(recorded.size(), 2u * kills);

    // Each reading's points: those of its phase, with its values, within its second.
    const auto pointsOf = [](const std::map<std::string, std::vector<TimedRow>>& points,
                             const StoredReading& reading, const std::string& line,
                             const std::string& row) {
        const Row values = rowOfCsv(row);
        return std::count_if(
            points.at(line).begin(), points.at(line).end(), [&](const TimedRow& point) {
                return point.row == values && point.time / 1'000'000'000 == reading.time;
            });
    };
    const auto missing = [&] {
        const auto points = timedPointsPerPhase(influx);
        std::size_t count = 0;
        for (const auto& [key, reading] : recorded) {
            for (const auto& [line, row] : csvRowsOf(reading)) {
                count += !points.contains(line) || pointsOf(points, reading, line, row) == 0;
            }
        }
        return count;
    };
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(childWaitSeconds);
    while (missing() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const auto points = timedPointsPerPhase(influx);
    for (const auto& [key, reading] : recorded) {
        for (const auto& [line, row] : csvRowsOf(reading)) {
            ASSERT_TRUE(points.contains(line)) << line;
            EXPECT_EQ(pointsOf(points, reading, line, row), 1) << reading.time << " " << row;
        }
    }
    EXPECT_TRUE(subscriber.waitUntil(
        [&](const auto& messages) {
            const auto received = rowsPerPhase(messages);
            return std::all_of(recorded.begin(), recorded.end(), [&](const auto& each) {
                const auto rows = csvRowsOf(each.second);
                return std::all_of(rows.begin(), rows.end(), [&](const auto& row) {
                    const auto phase = received.find(row.first);
                    return phase != received.end() &&
                           std::find(phase->second.begin(), phase->second.end(), row.second) !=
                               phase->second.end();
                });
            });
        },
        childWaitSeconds))
        << "a reading recorded did not reach the broker";
    EXPECT_EQ(recorder->stop(), 0) << readFile(path("run15.err"));
    sim->signal(SIGTERM);
    sim->waitFor(childWaitSeconds);
}

// A write InfluxDB refuses (no such database) is said once and tried again only every 30 s.
TEST_F(PublishEndToEnd, ARefusedWriteIsSaidOnceAndNotTriedInAStorm) {
    InfluxServer influx(dir_ / "influx");
    auto sim = startSimulator({"--period-ms", "500", "--count", "12"});
    auto recorder = startRecorder("", {"--influx", influx.writeUrl("nope")});
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0) << readFile(path("sim.err"));
    EXPECT_EQ(recorder->stop(), 0);
    const std::string said = readFile(path("record.err"));
    const std::string refusal =
        "refused the readings (HTTP 404: database not found: \"nope\"); tried again every 30 s";
    EXPECT_NE(said.find(refusal), std::string::npos) << said;
    EXPECT_EQ(said.find(refusal), said.rfind(refusal)) << said;
    const std::string log = influx.log();
    const std::regex writes("POST /write\\?db=nope");
    EXPECT_LE(
        std::distance(std::sregex_iterator(log.begin(), log.end(), writes), std::sregex_iterator()),
        2)
        << log;
}

// A refused login is said once, clearly, and tried again only every 30 s; the right password,
// from the environment, connects.
TEST_F(PublishEndToEnd, AWrongPasswordIsSaidOnceAndNotTriedInAStorm) {
    MosquittoBroker broker(dir_ / "broker", {.user = "bench", .password = "right horse"});
    std::ofstream(path("wrong")) << "wrong horse\n";
    auto sim = startSimulator({"--period-ms", "500", "--count", "12"});
    auto recorder = startRecorder(broker.url(),
                                  {"--mqtt-user", "bench", "--mqtt-password-file", path("wrong")});
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0) << readFile(path("sim.err"));
    EXPECT_EQ(recorder->stop(), 0);
    const std::string said = readFile(path("record.err"));
    const std::regex refused("refused the login \\(Connection Refused: not authorised.?\\)");
    EXPECT_EQ(std::distance(std::sregex_iterator(said.begin(), said.end(), refused),
                            std::sregex_iterator()),
              1)
        << said;
    const std::string log = broker.log();
    const std::regex tries("New connection from");
    EXPECT_LE(
        std::distance(std::sregex_iterator(log.begin(), log.end(), tries), std::sregex_iterator()),
        2)
        << log;

    setenv("KELVARO_MQTT_PASSWORD", "right horse", 1);
    auto again = startSimulator({"--period-ms", "500", "--count", "3"});
    auto right = startRecorder(broker.url(), {"--mqtt-user", "bench"});
    unsetenv("KELVARO_MQTT_PASSWORD");
    EXPECT_TRUE(waitForText(path("record.err"), "MQTT: connected", childWaitSeconds))
        << readFile(path("record.err"));
    EXPECT_EQ(again->waitFor(childWaitSeconds), 0);
    EXPECT_EQ(right->stop(), 0);
}

// Over TLS, the broker's certificate is checked against the authority given: the test's own
// one connects, another is refused with OpenSSL's reason, said once.
TEST_F(PublishEndToEnd, ATlsBrokerIsCheckedAgainstItsAuthority) {
    MosquittoBroker broker(dir_ / "broker", {.tls = true});
    MqttSubscriber subscriber(broker.port(), {"kelvaro/#"}, {}, {}, broker.caFile());
    auto sim = startSimulator({"--period-ms", "500", "--count", "4", "--seed", "2"});
    auto recorder = startRecorder(broker.url(), {"--mqtt-ca", broker.caFile()});
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0);
    EXPECT_TRUE(
        subscriber.waitUntil([](const auto& m) { return readingsIn(m) >= 3; }, childWaitSeconds))
        << readFile(path("record.err"));
    EXPECT_EQ(recorder->stop(), 0);
    expectEveryReadingSent(subscriber.messages());

    makeTestAuthority(dir_ / "other", "other", false);
    auto again = startSimulator({"--period-ms", "500", "--count", "4"});
    auto refused =
        startRecorder(broker.url(), {"--mqtt-ca", (dir_ / "other" / "other.pem").string()});
    EXPECT_EQ(again->waitFor(childWaitSeconds), 0);
    EXPECT_EQ(refused->stop(), 0);
    const std::string said = readFile(path("record.err"));
    EXPECT_NE(said.find("unreachable (A TLS error occurred.: certificate verify failed)"),
              std::string::npos)
        << said;
}

// Home Assistant lists the meter from the retained configurations, with no YAML.
TEST_F(PublishEndToEnd, HomeAssistantFindsEverySensorOfTheMeter) {
    MosquittoBroker broker(dir_ / "broker");
    auto sim = startSimulator({"--period-ms", "500", "--count", "3"});
    auto recorder = startRecorder(broker.url());
    EXPECT_TRUE(waitForText(path("record.err"), "MQTT: connected", childWaitSeconds));
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0);
    EXPECT_EQ(recorder->stop(), 0);
    // Subscribed after the recorder went: what is retained is what a Home Assistant started
    // later finds.
    MqttSubscriber homeAssistant(broker.port(), {"homeassistant/#"});
    ASSERT_TRUE(
        homeAssistant.waitUntil([](const auto& m) { return m.size() >= 24; }, childWaitSeconds));
    std::set<std::string> names;
    for (const ReceivedMessage& message : homeAssistant.messages()) {
        EXPECT_TRUE(message.retained) << message.topic;
        const auto config = nlohmann::json::parse(message.payload);
        names.insert(config["name"].get<std::string>());
        EXPECT_EQ(config["device"]["name"], "Kelvaro bench1");
        EXPECT_TRUE(config["state_topic"].get<std::string>().starts_with("kelvaro/bench1/"));
    }
    EXPECT_EQ(names.size(), 24u);
    EXPECT_TRUE(names.contains("Phase 2 reactive power"));
    EXPECT_TRUE(names.contains("Sum Phases active energy"));
}

// The lab's broker configured as docs/lab says, but for its port and folders: a bench's
// recorder logs in as its meter and publishes it to the readers; one that names another meter
// than its login reaches nobody.
TEST_F(PublishEndToEnd, TheLabsBrokerConfigurationServesItsBenches) {
    const std::string lab = KELVARO_DOCS_DIR "/lab/";
    const auto configured = [&](int port, const std::filesystem::path& folder) {
        std::string config = readFile(lab + "mosquitto.conf");
        const auto replace = [&](const std::string& from, const std::string& to) {
            ASSERT_NE(config.find(from), std::string::npos) << from;
            config.replace(config.find(from), from.size(), to);
        };
        replace("listener 1883", "listener " + std::to_string(port) + " 127.0.0.1");
        replace("/etc/mosquitto/kelvaro.passwd", (folder / "kelvaro.passwd").string());
        replace("/etc/mosquitto/kelvaro.acl", (folder / "kelvaro.acl").string());
        replace("/var/lib/mosquitto/", folder.string() + "/");
        std::filesystem::copy_file(lab + "kelvaro.acl", folder / "kelvaro.acl");
        const std::string passwords = (folder / "kelvaro.passwd").string();
        runToEnd("/usr/bin/mosquitto_passwd", {"-b", "-c", passwords, "bench17", "bench secret"},
                 folder);
        runToEnd("/usr/bin/mosquitto_passwd", {"-b", passwords, "nodered", "reader secret"},
                 folder);
        return config + (geteuid() == 0 ? "user root\n" : "");
    };
    MosquittoBroker broker(dir_ / "broker", {.config = configured});
    MqttSubscriber nodered(broker.port(), {"kelvaro/#"}, "nodered", "reader secret");
    setenv("KELVARO_MQTT_PASSWORD", "bench secret", 1);
    auto sim = startSimulator({"--period-ms", "500", "--count", "4"});
    auto recorder = startRecorder(broker.url(), {"--mqtt-user", "bench17", "--device", "bench17"});
    EXPECT_EQ(sim->waitFor(childWaitSeconds), 0);
    EXPECT_TRUE(
        nodered.waitUntil([](const auto& m) { return readingsIn(m) >= 3; }, childWaitSeconds))
        << readFile(path("record.err")) << broker.log();
    EXPECT_EQ(recorder->stop(), 0);
    // Over MQTT 5 the broker says so, and the readings wait.
    auto again = startSimulator({"--period-ms", "500", "--count", "4"});
    auto other = startRecorder(
        broker.url(), {"--mqtt-user", "bench17", "--device", "bench18", "--mqtt-version", "5"});
    unsetenv("KELVARO_MQTT_PASSWORD");
    EXPECT_EQ(again->waitFor(childWaitSeconds), 0);
    EXPECT_EQ(other->stop(), 0);
    const std::string said = readFile(path("record.err"));
    // Connected, then refused at once: the recorder may say the refusal alone.
    EXPECT_NE(said.find("refused the readings (Not authorized); tried again every 30 s"),
              std::string::npos)
        << said;
    for (const ReceivedMessage& message : nodered.messages()) {
        EXPECT_TRUE(message.topic.starts_with("kelvaro/bench17/")) << message.topic;
    }
}

// Settings that cannot serve end the command with a clear message before the port is opened
// (the port named here does not exist: it would be said otherwise), and a secret typed where
// it has no place is never said back.
TEST_F(PublishEndToEnd, SettingsThatCannotServeEndTheCommandAtOnce) {
    std::ofstream(path("not-a-ca.pem")) << "-----BEGIN CERTIFICATE-----\nnonsense\n";
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--mqtt", "http://127.0.0.1"}, "the scheme is not mqtt:// or mqtts://"},
        {{"--mqtt", "mqtt://127.0.0.1:99999"}, "is not a number from 1 to 65535"},
        {{"--mqtt", "mqtt://h", "--mqtt-user", "u", "--mqtt-password-file", path("missing")},
         "--mqtt-password-file " + path("missing") + ": cannot be read (No such file"},
        {{"--mqtt", "mqtts://h", "--mqtt-ca", path("not-a-ca.pem")},
         "holds no certificate that parses"},
        {{"--mqtt", "mqtts://h", "--mqtt-ca", path("missing.pem")}, "cannot be read"},
        {{"--mqtt", "mqtt://h", "--mqtt-ca", path("not-a-ca.pem")},
         "--mqtt-ca goes with an mqtts:// broker"},
        {{"--mqtt", "mqtt://h", "--mqtt-prefix", "lab/#"}, "--mqtt-prefix \"lab/#\""},
        {{"--mqtt-user", "u", "--csv", path("x.csv")}, "--mqtt-user goes with --mqtt URL"},
        {{"--mqtt", "mqtt://bench3:S3cret@127.0.0.1"},
         "--mqtt \"mqtt://…@127.0.0.1\": the URL takes no login"},
        {{"--influx", "http://127.0.0.1:8086/write?db=lab&p=S3cret"},
         "p=…\": a password or a token has no place in the URL"},
        {{"--mqtt", "mqtt://h", "--mqtt-prefix", "$SYS"},
         "--mqtt-prefix \"$SYS\": a prefix may not begin with $"},
        {{"--mqtt", "mqtt://h", "--mqtt-user", "bench3", "S3cret"},
         "a word that follows no option"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"record", "--port", path("no-port"), "--queue-dir",
                                      path("queue")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ChildProcess recorder("kelvaro-cli", args, path("out"), path("err"));
        EXPECT_EQ(recorder.waitFor(childWaitSeconds), 2) << c.says;
        const std::string said = readFile(path("err"));
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find("cannot open"), std::string::npos) << said;
        EXPECT_EQ(said.find("S3cret"), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace kelvaro::test
