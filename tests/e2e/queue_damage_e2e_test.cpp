// A sink's queue that a run left unsent while its server was away, damaged on disk, then read
// by a sink whose real server is there (Debian's Mosquitto and InfluxDB): what follows a
// damaged entry is delivered, a head that cannot be taken at its word sends everything again,
// and the sink's status says what was lost, word for word.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include "influx_server.h"
#include "mqtt_broker.h"
#include "publish/influx_sink.h"
#include "publish/mqtt_sink.h"
#include "publish/queued_reading.h"
#include "publish/sink_status.h"
#include "temporary_folder.h"

namespace kelvaro::test {
namespace {

// Each damage case goes through the same steps for both sinks. A sink pointed at a port without a
// server fills a queue folder and is destroyed, one file in that folder is altered, and a second
// sink opens the folder with the real server's address. The test then compares the status text and
// the set of readings found on the server with what the case expects. A reading's number is
// carried in its voltage, so what arrives can be traced back to the entry it came from. Both tests
// share one table of cases, and each case has its own device name and queue folder.
constexpr int readingsLeft = 103;

// Reading i: its phases' voltage i tenths of a volt, its time i seconds on.
StoredReading readingNumber(int i) {
    // The same number always gives the same reading, which lets placeOf encode it again and search
    // for those bytes.
    StoredReading reading{1'766'000'000 + i, 60, 'S', {}};
    for (std::size_t line = 0; line < readingLines; ++line) {
        reading.values[seriesIndex({line, 0})] = i;
    }
    return reading;
}

// The range is half open: numbers(0, 103, {50}) gives 0 to 102 without 50.
std::set<int> numbers(int from, int to, std::set<int> without = {}) {
    std::set<int> list;
    for (int i = from; i < to; ++i) {
        if (!without.contains(i)) {
            list.insert(i);
        }
    }
    return list;
}

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Takes the first queue file that is not empty, in whatever order the directory lists them, so the
// cases rely on all the readings standing in one file. With none it returns an empty path.
std::filesystem::path segmentOf(const std::filesystem::path& queue) {
    for (const auto& file : std::filesystem::directory_iterator(queue)) {
        if (file.path().extension() == ".queue" && file.file_size() > 0) {
            return file.path();
        }
    }
    return {};
}

// Where reading i's bytes stand in the queue's file: within its entry, past its header.
std::size_t placeOf(const std::filesystem::path& queue, int i) {
    return fileBytes(segmentOf(queue)).find(encodeQueuedReading(readingNumber(i)));
}

struct Damage {
    const char* what;
    std::function<void(const std::filesystem::path& queue)> done;
    std::set<int> delivered;
    const char* said;  // after "connected; queue empty"
};

// The exclusive or with a value other than zero always changes the byte, and the file keeps its
// length, so every other entry stays where it was. The offset of 2 lands inside the reading's own
// bytes, not in the entry's header.
void flipByteOf(const std::filesystem::path& queue, int i) {
    std::string bytes = fileBytes(segmentOf(queue));
    const std::size_t at = placeOf(queue, i) + 2;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
    writeBytes(segmentOf(queue), bytes);
}

const std::vector<Damage>& damages() {
    static const std::vector<Damage> list = {
        {"a byte flipped in the first entry", [](const auto& queue) { flipByteOf(queue, 0); },
         numbers(1, readingsLeft), "; the queue was damaged: 1 reading lost"},
        {"a byte flipped in a middle entry", [](const auto& queue) { flipByteOf(queue, 50); },
         numbers(0, readingsLeft, {50}), "; the queue was damaged: 1 reading lost"},
        {"a byte flipped in the last entry",
         [](const auto& queue) { flipByteOf(queue, readingsLeft - 1); },
         numbers(0, readingsLeft - 1), "; the queue was damaged: 1 reading lost"},
        {"the file cut in an entry",
         [](const auto& queue) {
             // Reading 60 keeps its first 3 bytes and the readings from 61 on vanish with the rest
             // of the file. That is 43 readings gone, but what remains shows only one torn entry,
             // hence "at least 1".
             std::filesystem::resize_file(segmentOf(queue), placeOf(queue, 60) + 3);
         },
         numbers(0, 60), "; the queue was damaged: at least 1 reading lost"},
        {"a head past the end", [](const auto& queue) { writeBytes(queue / "head", "99999\n"); },
         numbers(0, readingsLeft),
         "; the queue's head file was damaged: everything it held is sent again"},
        {"a head of garbage",
         [](const auto& queue) { writeBytes(queue / "head", "\x01\x7fhead?"); },
         numbers(0, readingsLeft),
         "; the queue's head file was damaged: everything it held is sent again"},
    };
    return list;
}

class DamagedQueueSent : public testing::Test {
  protected:
    // Queues the readings with the server away, then damages the queue.
    void leaveDamaged(const std::function<std::unique_ptr<ReadingSink>()>& awaySink,
                      const Damage& damage, const std::filesystem::path& queue) {
        {
            const auto sink = awaySink();
            for (int i = 0; i < readingsLeft; ++i) {
                sink->publish(readingNumber(i));
            }
        }
        damage.done(queue);
    }

    // Waits until the sink has sent all its queue holds; what it says then.
    std::string saidOnceSent(const ReadingSink& sink) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(childWaitSeconds);
        // Both conditions are needed, since the expected text names the connection and the empty
        // queue. Running out of time is no failure here: the text returned then differs from the
        // expected one and fails the caller's comparison.
        while (std::chrono::steady_clock::now() < deadline &&
               (sink.status().link != SinkStatus::Link::connected || sink.status().waiting > 0)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return sinkStatusText(sink.name(), sink.server(), sink.status());
    }

    TemporaryFolder folder_;
    const int nobody_ = freeLoopbackPort();
};

TEST_F(DamagedQueueSent, ToMosquitto) {
    MosquittoBroker broker(folder_ / "broker");
    int n = 0;
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.what);
        // One broker serves all the cases, so the device name keeps their topics and queue folders
        // apart.
        const std::string device = "meter" + std::to_string(n++);
        const auto queue = folder_ / ("mqtt-" + device);
        const auto settings = [&](int port) {
            MqttSettings settings;
            settings.host = "127.0.0.1";
            settings.port = port;
            settings.device = device;
            settings.discovery = false;
            return settings;
        };
        leaveDamaged([&] { return std::make_unique<MqttSink>(settings(nobody_), queue); }, damage,
                     queue);

        // Subscribes before the sink starts, because a broker passes a message that is not
        // retained only to subscriptions it already has.
        MqttSubscriber subscriber(broker.port(), {"kelvaro/" + device + "/phase1"});
        const auto voltages = [](const std::vector<ReceivedMessage>& messages) {
            std::set<int> seen;
            for (const ReceivedMessage& message : messages) {
                const auto payload = nlohmann::json::parse(message.payload);
                // Reading 50 arrives as 5.0 V and becomes 50 again. Rounding matters because a
                // product just under a whole number would lose one in a plain cast.
                seen.insert(static_cast<int>(std::lround(payload["voltage_V"].get<double>() * 10)));
            }
            return seen;
        };
        MqttSink sink(settings(broker.port()), queue);
        EXPECT_EQ(saidOnceSent(sink), std::string("MQTT: connected; queue empty") + damage.said);
        // Sent in order: once the last is there, all that will come came.
        EXPECT_TRUE(subscriber.waitUntil(
            [&](const auto& messages) {
                // Waits for the highest number expected, such as 59 for the cut file, as the sink
                // can be done before the subscriber has received everything.
                return voltages(messages).contains(*damage.delivered.rbegin());
            },
            childWaitSeconds));
        EXPECT_EQ(voltages(subscriber.messages()), damage.delivered);
    }
}

TEST_F(DamagedQueueSent, ToInfluxDb) {
    InfluxServer influx(folder_ / "influx");
    int n = 0;
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.what);
        const std::string device = "meter" + std::to_string(n++);
        const auto queue = folder_ / ("influx-" + device);
        const std::string away = "http://127.0.0.1:" + std::to_string(nobody_) + "/write?db=lab";
        leaveDamaged(
            [&] {
                return std::make_unique<InfluxSink>(InfluxSettings{away, "", device}, queue);
            },
            damage, queue);

        InfluxSink sink({influx.writeUrl(), "", device}, queue);
        EXPECT_EQ(saidOnceSent(sink),
                  std::string("InfluxDB: connected; queue empty") + damage.said);
        std::set<int> voltages;
        // The device picks this case's points out of the shared database, and one phase is enough
        // because every line of a reading carries the same voltage.
        for (const auto& series : influx.query("SELECT voltage_V FROM kelvaro WHERE device='" +
                                               device + "' AND phase='phase1'")) {
            for (const auto& point : series["values"]) {
                // InfluxDB puts the time in the first column, so the voltage is the second.
                voltages.insert(static_cast<int>(std::lround(point[1].get<double>() * 10)));
            }
        }
        EXPECT_EQ(voltages, damage.delivered);
    }
}

}  // namespace
}  // namespace kelvaro::test
