/*
 * Checks publishing settings before use, throwing std::invalid_argument for a device name
 * topicSafe would alter or for a CA file without TLS. The InfluxDB and MQTT parts are each checked
 * only when their URL is set.
 */
#include "publish/publish_settings.h"

#include <stdexcept>

#include "publish/influx_lines.h"
#include "publish/mqtt_messages.h"
#include "publish/mqtt_settings.h"

namespace kelvaro {

void checkPublishSettings(const PublishSettings& settings) {
    if (!settings.device.empty() && topicSafe(settings.device) != settings.device) {
        throw std::invalid_argument("--device \"" + settings.device +
                                    "\": a meter's name takes letters, digits, - and _");
    }
    if (!settings.influxUrl.empty()) {
        checkInfluxUrl(settings.influxUrl);
    }
    // Without a broker the prefix and the CA file are not looked at.
    if (settings.mqttUrl.empty()) {
        return;
    }
    MqttSettings mqtt;
    takeMqttUrl(settings.mqttUrl, mqtt);
    checkTopicPrefix(settings.mqttPrefix);
    if (!settings.mqttCaFile.empty() && !mqtt.tls) {
        throw std::invalid_argument("--mqtt-ca goes with an mqtts:// broker");
    }
}

}  // namespace kelvaro
