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

namespace kelvaro::cli {

#ifdef KELVARO_MQTT
namespace {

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

MqttSettings mqttSettingsOf(const RecordOptions& options) {
    MqttSettings settings;
    takeMqttUrl(options.mqttUrl, settings);
    settings.user = options.mqttUser;
    settings.password = passwordOf(options);
    settings.caFile = options.mqttCaFile;
    settings.prefix = options.mqttPrefix;
    settings.device = options.device.empty() ? topicSafe(options.port) : options.device;
    settings.discovery = options.discovery;
    return settings;
}

std::filesystem::path queueFolderOf(const RecordOptions& options, const MqttSettings& settings) {
    if (!options.queueFolder.empty()) {
        return pathFromUtf8(options.queueFolder);
    }
    const auto state = userStateFolder();
    if (!state) {
        throw std::invalid_argument(
            "--mqtt: no folder is known for the queue (HOME is not set): give --queue-dir DIR");
    }
    return *state / "queues" / ("mqtt-" + settings.device);
}

}  // namespace
#endif

std::vector<std::unique_ptr<ReadingSink>> makeSinks(const RecordOptions& options) {
    std::vector<std::unique_ptr<ReadingSink>> sinks;
    if (options.mqttUrl.empty()) {
        return sinks;
    }
#ifdef KELVARO_MQTT
    MqttSettings settings = mqttSettingsOf(options);
    if (!settings.caFile.empty()) {
        try {
            checkCaFile(pathFromUtf8(settings.caFile));
        } catch (const SinkSettingsError& e) {
            throw std::invalid_argument(e.what());
        }
    }
    const std::filesystem::path queue = queueFolderOf(options, settings);
    sinks.push_back(std::make_unique<MqttSink>(std::move(settings), queue));
#else
    throw std::invalid_argument("--mqtt: this kelvaro-cli was built without MQTT (libmosquitto)");
#endif
    return sinks;
}

}  // namespace kelvaro::cli
