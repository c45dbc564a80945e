// What the MQTT sink publishes: each reading as one JSON object a phase, under
// PREFIX/DEVICE/PHASE; the meter's availability; and the retained configurations by which Home
// Assistant lists the meter and its sensors with no YAML.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/reading.h"

namespace kelvaro {

struct MqttMessage {
    std::string topic;
    std::string payload;
    bool retained = false;
    bool operator==(const MqttMessage&) const = default;
};

// A name a topic level takes: "/dev/ttyACM0" is "ttyACM0", "COM3" stays; what is not a letter,
// a digit, "-" or "_" becomes "_".
std::string topicSafe(std::string_view portName);

// The reading's four messages, phase1, phase2, phase3 and sum: {"time": ISO 8601 with its
// offset, "wiring": "Star", "voltage_V": 230.8, ...}, each value as the readings CSV writes it
// and null where the device does not measure.
std::vector<MqttMessage> readingMessages(const StoredReading& reading, std::string_view prefix,
                                         std::string_view device);

// PREFIX/DEVICE/availability: "online" while the recorder publishes, "offline" as its last will.
std::string availabilityTopic(std::string_view prefix, std::string_view device);

// The retained configurations of the meter's sensors: each phase's voltage, current, active and
// reactive power and energies, under homeassistant/sensor/kelvaro_DEVICE/…/config.
std::vector<MqttMessage> discoveryMessages(std::string_view prefix, std::string_view device);

}  // namespace kelvaro
