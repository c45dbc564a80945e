// What the status line says of a sink whose real server (Debian's Mosquitto and InfluxDB)
// refuses it, is away, or takes every batch: why in a few words, and as waiting only what is
// held back, never the reading gathered for the batch on its way.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

StoredReading readingNumber(int i) {
    StoredReading reading{1'766'000'000 + i, 60, 'S', {}};
    for (std::size_t line = 0; line < readingLines; ++line) {
        reading.values[seriesIndex({line, 0})] = 2300 + i;
    }
    return reading;
}

// Waits, up to a generous limit, until the sink's status satisfies done; whether it did.
bool waitFor(const ReadingSink& sink, const std::function<bool(const SinkStatus&)>& done) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(childWaitSeconds);
    while (!done(sink.status())) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string word(const ReadingSink& sink) {
    return sinkStatusWord(sink.name(), sink.status());
}

class SinkWords : public testing::Test {
  protected:
    TemporaryFolder folder_;
};

// A wrong password is not a stopped broker: the status line tells them apart.
TEST_F(SinkWords, AMqttLoginRefusedIsSaidAsSuch) {
    MosquittoBroker broker(folder_ / "broker", {.user = "bench", .password = "right"});
    const struct {
        const char* version;
        bool version5;
        const char* reason;
    } cases[] = {{"3.1.1", false, "refused the login (Connection Refused: not authorised.)"},
                 {"5", true, "refused the login (Not authorized)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        MqttSettings settings;
        settings.host = "127.0.0.1";
        settings.port = broker.port();
        settings.user = "bench";
        settings.password = "wrong";
        settings.device = std::string("meter") + (c.version5 ? "5" : "3");
        settings.discovery = false;
        settings.version5 = c.version5;
        MqttSink sink(settings, folder_ / ("mqtt-" + settings.device));
        for (int i = 0; i < 128; ++i) {
            sink.publish(readingNumber(i));
        }
        ASSERT_TRUE(waitFor(sink, [](const SinkStatus& s) {
            return s.link == SinkStatus::Link::refused;
        })) << sinkStatusText(sink.name(), sink.server(), sink.status());
        EXPECT_EQ(word(sink), "MQTT: login refused \u00B7 128 waiting");
        // The full reason stays in the tooltip.
        EXPECT_NE(sinkStatusText(sink.name(), sink.server(), sink.status()).find(c.reason),
                  std::string::npos)
            << sinkStatusText(sink.name(), sink.server(), sink.status());
    }

    // The same readings to a broker that is not there.
    broker.stop();
    MqttSettings away;
    away.host = "127.0.0.1";
    away.port = broker.port();
    away.device = "meterAway";
    away.discovery = false;
    MqttSink sink(away, folder_ / "mqtt-away");
    for (int i = 0; i < 128; ++i) {
        sink.publish(readingNumber(i));
    }
    ASSERT_TRUE(
        waitFor(sink, [](const SinkStatus& s) { return s.link == SinkStatus::Link::unreachable; }));
    EXPECT_EQ(word(sink), "MQTT: unreachable \u00B7 128 waiting");
}

// A broker whose certificate no authority given vouches for: a TLS failure, said as such.
TEST_F(SinkWords, AMqttTlsFailureIsSaidAsSuch) {
    MosquittoBroker broker(folder_ / "broker", {.tls = true});
    makeTestAuthority(folder_ / "other", "other", false);
    MqttSettings settings;
    settings.host = "127.0.0.1";
    settings.port = broker.port();
    settings.tls = true;
    settings.caFile = (folder_ / "other" / "other.pem").string();
    settings.device = "meterTls";
    settings.discovery = false;
    MqttSink sink(settings, folder_ / "mqtt-tls");
    for (int i = 0; i < 3; ++i) {
        sink.publish(readingNumber(i));
    }
    ASSERT_TRUE(
        waitFor(sink, [](const SinkStatus& s) { return s.link == SinkStatus::Link::unreachable; }));
    EXPECT_EQ(word(sink), "MQTT: TLS failed \u00B7 3 waiting");
    EXPECT_NE(sinkStatusText(sink.name(), sink.server(), sink.status())
                  .find("unreachable (A TLS error occurred.: certificate verify failed)"),
              std::string::npos)
        << sinkStatusText(sink.name(), sink.server(), sink.status());
}

// In the normal flow a reading waits at most for the next batch, a second: that is not waiting,
// and the status line says the link is good at every moment, whenever it is looked at.
TEST_F(SinkWords, InfluxDbInTheNormalFlowShowsNothingWaiting) {
    InfluxServer influx(folder_ / "influx");
    InfluxSink sink({influx.writeUrl(), "", "meterFlow"}, folder_ / "influx-flow");
    sink.publish(readingNumber(0));
    ASSERT_TRUE(waitFor(sink, [](const SinkStatus& s) {
        return s.link == SinkStatus::Link::connected && s.waiting == 0;
    }));
    // Readings a poll apart, looked at after each one and between them, wherever the batch is.
    for (int i = 1; i <= 12; ++i) {
        sink.publish(readingNumber(i));
        EXPECT_EQ(word(sink), "InfluxDB \u2713") << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        EXPECT_EQ(word(sink), "InfluxDB \u2713") << i;
    }
    ASSERT_TRUE(waitFor(sink, [](const SinkStatus& s) { return s.waiting == 0; }));
    EXPECT_EQ(sinkStatusText(sink.name(), sink.server(), sink.status()),
              "InfluxDB: connected; queue empty");
    std::size_t points = 0;
    for (const auto& series :
         influx.query("SELECT voltage_V FROM kelvaro WHERE device='meterFlow' AND "
                      "phase='phase1'")) {
        points += series["values"].size();
    }
    EXPECT_EQ(points, 13u) << "what is sent and when stays as it was";

    // A server gone: what it has not taken is held back, and said so.
    influx.stop();
    sink.publish(readingNumber(13));
    sink.publish(readingNumber(14));
    ASSERT_TRUE(
        waitFor(sink, [](const SinkStatus& s) { return s.link == SinkStatus::Link::unreachable; }));
    EXPECT_EQ(word(sink), "InfluxDB: unreachable \u00B7 2 waiting");
}

}  // namespace
}  // namespace kelvaro::test
