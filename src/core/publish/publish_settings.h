// Where the readings are published past the bench, as `record` takes it from its options and
// the window from its "Publish…" dialog: an MQTT broker, an InfluxDB server, or both. Secrets
// are kept apart: they never go where the settings are written.
#pragma once

#include <string>

namespace kelvaro {

struct PublishSettings {
    std::string mqttUrl;  // empty: no MQTT
    std::string mqttUser;
    std::string mqttCaFile;
    std::string mqttPrefix = "kelvaro";
    std::string device;  // empty: a name of the port's own (meterName)
    bool discovery = true;
    bool mqtt5 = false;     // MQTT 5; 3.1.1 otherwise
    std::string influxUrl;  // empty: no InfluxDB

    bool any() const { return !mqttUrl.empty() || !influxUrl.empty(); }
    bool operator==(const PublishSettings&) const = default;
};

struct PublishSecrets {
    std::string mqttPassword;
    std::string influxToken;
};

// Throws std::invalid_argument, naming the option ("--mqtt \"http://x\": the scheme is not
// mqtt:// or mqtts://"), for settings that cannot serve.
void checkPublishSettings(const PublishSettings& settings);

}  // namespace kelvaro
