/*
 * Turns the publishing settings into the sinks to feed: the settings are checked as a whole, then
 * each URL that is not empty adds one sink, MQTT before InfluxDB. The caller owns the result,
 * which is empty when neither URL is given. A throw at the second sink destroys the first, so the
 * caller gets every sink asked for or none.
 */
#include "publish/reading_sinks.h"

#include <stdexcept>

#include "text/utf8_path.h"
#ifdef KELVARO_MQTT
#include "publish/mqtt_sink.h"
#endif
#ifdef KELVARO_INFLUX
#include "publish/influx_sink.h"
#endif

namespace kelvaro {

// A build without a sink's library takes its settings and refuses them: its secrets and queues
// then serve nothing.
std::vector<std::unique_ptr<ReadingSink>> makeReadingSinks(
    const PublishSettings& settings, [[maybe_unused]] const PublishSecrets& secrets,
    const MeterName& meter, [[maybe_unused]] const std::filesystem::path& queues) {
    checkPublishSettings(settings);
    [[maybe_unused]] const std::string& device = meter.name;
    std::vector<std::unique_ptr<ReadingSink>> sinks;
    if (!settings.mqttUrl.empty()) {
#ifdef KELVARO_MQTT
        MqttSettings mqtt;
        takeMqttUrl(settings.mqttUrl, mqtt);
        mqtt.user = settings.mqttUser;
        mqtt.password = secrets.mqttPassword;
        mqtt.caFile = settings.mqttCaFile;
        mqtt.prefix = settings.mqttPrefix;
        mqtt.device = device;
        mqtt.discovery = settings.discovery;
        mqtt.version5 = settings.mqtt5;
        if (!mqtt.caFile.empty()) {
            // A CA file that cannot serve is a fault of the settings, so it leaves as
            // std::invalid_argument.
            try {
                checkCaFile(pathFromUtf8(mqtt.caFile));
            } catch (const SinkSettingsError& e) {
                throw std::invalid_argument(e.what());
            }
        }
        // device refers to the meter's name, not to mqtt.device, so moving mqtt leaves the
        // folder's name whole.
        sinks.push_back(std::make_unique<MqttSink>(std::move(mqtt), queues / ("mqtt-" + device)));
#else
        throw std::invalid_argument("--mqtt: this program was built without MQTT (libmosquitto)");
#endif
    }
    if (!settings.influxUrl.empty()) {
#ifdef KELVARO_INFLUX
        sinks.push_back(std::make_unique<InfluxSink>(
            InfluxSettings{settings.influxUrl, secrets.influxToken, device},
            queues / ("influx-" + device)));
#else
        throw std::invalid_argument("--influx: this program was built without InfluxDB (libcurl)");
#endif
    }
    return sinks;
}

}  // namespace kelvaro
