#include "record_sinks.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "config/app_config.h"
#include "publish/mqtt_messages.h"
#include "publish/mqtt_settings.h"
#include "text/utf8_path.h"
#ifdef KELVARO_MQTT
#include "publish/mqtt_sink.h"
#endif
#ifdef KELVARO_INFLUX
#include "publish/influx_sink.h"
#endif

namespace kelvaro::cli {

namespace {

[[maybe_unused]] std::string deviceOf(const RecordOptions& options) {
    return options.device.empty() ? topicSafe(options.port) : options.device;
}

// Each sink's queue in a folder of its own: "mqtt-ttyACM0".
[[maybe_unused]] std::filesystem::path queueFolderOf(const RecordOptions& options,
                                                     const std::string& sink) {
    const std::string name = sink + "-" + deviceOf(options);
    if (!options.queueFolder.empty()) {
        return pathFromUtf8(options.queueFolder) / name;
    }
    const auto state = userStateFolder();
    if (!state) {
        throw std::invalid_argument(
            "no folder is known for the queues (HOME is not set): give --queue-dir DIR");
    }
    return *state / "queues" / name;
}

#ifdef KELVARO_MQTT
// The first line of the file, never the command line, where other users of the machine read it.
std::string passwordOf(const RecordOptions& options) {
    if (options.mqttPasswordFile.empty()) {
        return environmentVariable("KELVARO_MQTT_PASSWORD").value_or("");
    }
    errno = 0;
    std::ifstream in(pathFromUtf8(options.mqttPasswordFile), std::ios::binary);
    std::string password;
    if (!in || !std::getline(in, password)) {
        throw std::invalid_argument("--mqtt-password-file " + options.mqttPasswordFile +
                                    ": cannot be read (" +
                                    (errno != 0 ? std::strerror(errno) : "it is empty") + ")");
    }
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    return password;
}

std::unique_ptr<ReadingSink> mqttSinkOf(const RecordOptions& options) {
    MqttSettings settings;
    takeMqttUrl(options.mqttUrl, settings);
    settings.user = options.mqttUser;
    settings.password = passwordOf(options);
    settings.caFile = options.mqttCaFile;
    settings.prefix = options.mqttPrefix;
    settings.device = deviceOf(options);
    settings.discovery = options.discovery;
    if (!settings.caFile.empty()) {
        try {
            checkCaFile(pathFromUtf8(settings.caFile));
        } catch (const SinkSettingsError& e) {
            throw std::invalid_argument(e.what());
        }
    }
    return std::make_unique<MqttSink>(std::move(settings), queueFolderOf(options, "mqtt"));
}
#endif

#ifdef KELVARO_INFLUX
std::unique_ptr<ReadingSink> influxSinkOf(const RecordOptions& options) {
    InfluxSettings settings{options.influxUrl,
                            environmentVariable("KELVARO_INFLUX_TOKEN").value_or(""),
                            deviceOf(options)};
    return std::make_unique<InfluxSink>(std::move(settings), queueFolderOf(options, "influx"));
}
#endif

}  // namespace

std::vector<std::unique_ptr<ReadingSink>> makeSinks(const RecordOptions& options) {
    std::vector<std::unique_ptr<ReadingSink>> sinks;
    if (!options.mqttUrl.empty()) {
#ifdef KELVARO_MQTT
        sinks.push_back(mqttSinkOf(options));
#else
        throw std::invalid_argument(
            "--mqtt: this kelvaro-cli was built without MQTT (libmosquitto)");
#endif
    }
    if (!options.influxUrl.empty()) {
#ifdef KELVARO_INFLUX
        sinks.push_back(influxSinkOf(options));
#else
        throw std::invalid_argument(
            "--influx: this kelvaro-cli was built without InfluxDB (libcurl)");
#endif
    }
    return sinks;
}

}  // namespace kelvaro::cli
