/*
 * Builds the topics and JSON payloads that go to the broker, without sending anything or keeping
 * state between calls. Readings, availability and the topics that a discovery configuration points
 * to are put together by one helper from the same prefix and device, so Home Assistant listens
 * where the readings go. A table of columns drives discovery, and its column names are also the
 * keys looked up in the readings' JSON.
 */
#include "publish/mqtt_messages.h"

#include <nlohmann/json.hpp>

#include "version.h"
#include "views/reading_json.h"

namespace kelvaro {

namespace {

struct DiscoveredColumn {
    std::string_view column;  // as in the readings CSV
    std::string_view name;
    const char* deviceClass;  // nullptr: Home Assistant has none for it
    // Home Assistant takes "total_increasing" for a counter, where a drop means that it began
    // anew, and "measurement" for a momentary value.
    const char* stateClass;
};

// Each column must be both a name readingColumnNamed finds, as discoveryMessages dereferences its
// result directly, and a key of the reading's JSON, as the value template is made from the same
// text.
constexpr DiscoveredColumn discovered[] = {
    {"voltage_V", "voltage", "voltage", "measurement"},
    {"current_A", "current", "current", "measurement"},
    {"active_power_W", "active power", "power", "measurement"},
    {"reactive_power_var", "reactive power", "reactive_power", "measurement"},
    {"active_energy_Wh", "active energy", "energy", "total_increasing"},
    {"reactive_energy_varh", "reactive energy", nullptr, "total_increasing"},
};

// Indexed with the same number as readingLineNames, so both must keep one order, with the sum
// last.
constexpr std::string_view phaseNames[] = {"Phase 1", "Phase 2", "Phase 3", "Sum Phases"};

std::string joined(std::string_view prefix, std::string_view device, std::string_view last) {
    std::string topic(prefix);
    topic.append("/").append(device).append("/").append(last);
    return topic;
}

}  // namespace

// Keeps what follows the last slash of either kind, then replaces byte by byte: "/dev/tty.usb1"
// gives "tty_usb1", and a letter of two bytes in UTF-8 gives "__".
std::string topicSafe(std::string_view portName) {
    const std::size_t slash = portName.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? portName : portName.substr(slash + 1));
    for (char& c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!kept) {
            c = '_';
        }
    }
    // A path that ends in a slash leaves nothing, and an empty name would make an empty topic
    // level.
    return name.empty() ? "meter" : name;
}

std::vector<MqttMessage> readingMessages(const StoredReading& reading, std::string_view prefix,
                                         std::string_view device) {
    const nlohmann::ordered_json document = readingJson(reading);
    std::vector<MqttMessage> messages;
    for (const std::string_view line : readingLineNames) {
        // The ordered JSON keeps the order of insertion, so time and wiring come before the values
        // in each payload.
        nlohmann::ordered_json payload = {{"time", document["time"]},
                                          {"wiring", document["wiring"]}};
        for (const auto& [name, value] : document[std::string(line)].items()) {
            payload[name] = value;
        }
        messages.push_back({joined(prefix, device, line), payload.dump(), false});
    }
    return messages;
}

std::string availabilityTopic(std::string_view prefix, std::string_view device) {
    return joined(prefix, device, "availability");
}

std::vector<MqttMessage> discoveryMessages(std::string_view prefix, std::string_view device) {
    const std::string node = "kelvaro_" + std::string(device);
    const nlohmann::ordered_json meter = {
        {"identifiers", {node}},
        {"name", "Kelvaro " + std::string(device)},
        {"manufacturer", "Kelvaro"},
        {"model", "Three-phase measuring device"},
        {"sw_version", std::string(programVersion)},
    };
    std::vector<MqttMessage> messages;
    for (std::size_t line = 0; line < readingLines; ++line) {
        for (const DiscoveredColumn& column : discovered) {
            // For "phase1" and "voltage_V" this is "phase1_voltage_V"; with the node in front it
            // is unique among meters of different device names.
            const std::string object =
                std::string(readingLineNames[line]) + "_" + std::string(column.column);
            const std::size_t unit = *readingColumnNamed(column.column);
            nlohmann::ordered_json config = {
                {"name", std::string(phaseNames[line]) + " " + std::string(column.name)},
                {"unique_id", node + "_" + object},
                {"state_topic", joined(prefix, device, readingLineNames[line])},
                {"value_template", "{{ value_json." + std::string(column.column) + " }}"},
                {"unit_of_measurement", std::string(readingColumnsInfo[unit].unit)},
                {"state_class", column.stateClass},
                {"availability_topic", availabilityTopic(prefix, device)},
                {"device", meter},
            };
            // Added only when there is one: a JSON string cannot be made from a null pointer.
            if (column.deviceClass != nullptr) {
                config["device_class"] = column.deviceClass;
            }
            // Retained, so that a Home Assistant that starts later still gets the configuration
            // from the broker.
            messages.push_back(
                {"homeassistant/sensor/" + node + "/" + object + "/config", config.dump(), true});
        }
    }
    return messages;
}

}  // namespace kelvaro
