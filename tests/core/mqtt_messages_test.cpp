// What the MQTT sink publishes, and the broker URLs it takes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>

#include "frames.h"
#include "publish/mqtt_messages.h"
#include "publish/mqtt_settings.h"
#include "views/reading_json.h"

namespace kelvaro {
namespace {

StoredReading deltaReading() {
    FrameRecords records{};
    decodeFrame(test::bytesOf(test::deltaFrame), records);
    return storedReadingOf(records, LocalTime{2026, 12, 17, 9, 14, 7, 60});
}

// One object a phase, the values as the readings CSV writes them, null where the device does
// not measure: the powers of the second delta line.
TEST(MqttMessages, AReadingIsOneObjectAPhase) {
    const StoredReading reading = deltaReading();
    const auto messages = readingMessages(reading, "lab/bench", "ttyACM0");
    ASSERT_EQ(messages.size(), 4u);
    const auto document = readingJson(reading);
    const char* lines[] = {"phase1", "phase2", "phase3", "sum"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(messages[i].topic, std::string("lab/bench/ttyACM0/") + lines[i]);
        EXPECT_FALSE(messages[i].retained);
        const auto payload = nlohmann::ordered_json::parse(messages[i].payload);
        EXPECT_EQ(payload["time"], "2026-12-17T09:14:07+01:00");
        EXPECT_EQ(payload["wiring"], "Delta");
        for (const auto& [name, value] : document[lines[i]].items()) {
            EXPECT_EQ(payload[name], value) << lines[i] << " " << name;
        }
        EXPECT_EQ(payload.size(), 2 + readingColumns);
    }
    const auto phase2 = nlohmann::json::parse(messages[1].payload);
    EXPECT_TRUE(phase2["active_power_W"].is_null());
    // The text of a value is the CSV's: 5.0 stays 5.0, not 5.
    EXPECT_NE(messages[0].payload.find("\"current_A\":"), std::string::npos);
}

TEST(MqttMessages, APortNameBecomesATopicLevel) {
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/ttyACM0", "ttyACM0"},
        {"COM3", "COM3"},
        {"\\\\.\\COM12", "COM12"},
        {"/dev/serial/by-id/usb-Kelvaro #1+", "usb-Kelvaro__1_"},
        {"/dev/", "meter"},
    };
    for (const auto& [port, level] : cases) {
        EXPECT_EQ(topicSafe(port), level) << port;
    }
}

// Home Assistant lists the meter with each phase's six sensors, every one unique, all on the
// topics the readings go to.
TEST(MqttMessages, DiscoveryNamesEverySensorOfTheMeter) {
    const auto messages = discoveryMessages("kelvaro", "ttyUSB0");
    EXPECT_EQ(messages.size(), 24u);
    std::set<std::string> ids;
    for (const MqttMessage& message : messages) {
        EXPECT_TRUE(message.retained);
        EXPECT_TRUE(message.topic.starts_with("homeassistant/sensor/kelvaro_ttyUSB0/"))
            << message.topic;
        EXPECT_TRUE(message.topic.ends_with("/config"));
        const auto config = nlohmann::json::parse(message.payload);
        ids.insert(config["unique_id"].get<std::string>());
        EXPECT_TRUE(config["state_topic"].get<std::string>().starts_with("kelvaro/ttyUSB0/"));
        EXPECT_EQ(config["availability_topic"], "kelvaro/ttyUSB0/availability");
        EXPECT_EQ(config["device"]["identifiers"], nlohmann::json::array({"kelvaro_ttyUSB0"}));
    }
    EXPECT_EQ(ids.size(), messages.size());
    const auto voltage = nlohmann::json::parse(messages.front().payload);
    EXPECT_EQ(voltage["name"], "Phase 1 voltage");
    EXPECT_EQ(voltage["device_class"], "voltage");
    EXPECT_EQ(voltage["unit_of_measurement"], "V");
    EXPECT_EQ(voltage["value_template"], "{{ value_json.voltage_V }}");
    const auto energy = nlohmann::json::parse(messages[4].payload);
    EXPECT_EQ(energy["state_class"], "total_increasing");
    EXPECT_EQ(energy["unit_of_measurement"], "Wh");
}

TEST(MqttSettings, TakesTheBrokerFromItsUrl) {
    const struct {
        const char* url;
        const char* host;
        int port;
        bool tls;
    } good[] = {
        {"mqtt://127.0.0.1", "127.0.0.1", 1883, false},
        {"mqtt://broker.lab:1884/", "broker.lab", 1884, false},
        {"mqtts://broker.lab", "broker.lab", 8883, true},
        {"mqtts://[::1]:8884", "::1", 8884, true},
    };
    for (const auto& c : good) {
        MqttSettings settings;
        takeMqttUrl(c.url, settings);
        EXPECT_EQ(settings.host, c.host) << c.url;
        EXPECT_EQ(settings.port, c.port) << c.url;
        EXPECT_EQ(settings.tls, c.tls) << c.url;
    }
    MqttSettings v6;
    takeMqttUrl("mqtt://[::1]:1999", v6);
    EXPECT_EQ(v6.broker(), "[::1]:1999");
    const std::pair<const char*, const char*> bad[] = {
        {"http://broker", "the scheme is not mqtt:// or mqtts://"},
        {"broker:1883", "the scheme is not"},
        {"mqtt://", "the broker's host is missing"},
        {"mqtt://host:", "the port after : is missing"},
        {"mqtt://host:70000", "the port \"70000\" is not a number from 1 to 65535"},
        {"mqtt://host:1x", "is not a number"},
        {"mqtt://user:secret@host", "a login goes in --mqtt-user"},
        {"mqtt://host/topic", "only HOST[:PORT]"},
        {"mqtt://[::1", "is not closed"},
    };
    for (const auto& [url, says] : bad) {
        MqttSettings settings;
        try {
            takeMqttUrl(url, settings);
            ADD_FAILURE() << "taken: " << url;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
    for (const char* prefix : {"", "a/#", "+", "/kelvaro", "kelvaro/"}) {
        EXPECT_THROW(checkTopicPrefix(prefix), std::invalid_argument) << prefix;
    }
    EXPECT_NO_THROW(checkTopicPrefix("lab/bench-3"));
}

}  // namespace
}  // namespace kelvaro
