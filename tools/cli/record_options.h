// The command line of `kelvaro-cli record`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "publish/publish_settings.h"

namespace kelvaro::cli {

struct RecordOptions {
    std::string port;
    std::optional<int> baud;  // none: the speed of the configuration file
    std::int64_t periodSeconds = 1;
    std::string csvPath;  // empty: no CSV
    bool jsonl = false;
    std::string readingsPath;  // empty: no readings CSV
    std::string configPath;    // empty: the user's own configuration, or the installed one
    // Publishing to an MQTT broker, to InfluxDB, or neither.
    PublishSettings publish;
    std::string mqttPasswordFile;  // empty: KELVARO_MQTT_PASSWORD, or no password
    std::string queueFolder;  // where each sink's queue is kept; empty: the user's state folder
};

extern const char* const recordUsage;
// What --help prints: every option, how to stop, and an example.
extern const char* const recordHelp;

// Throws std::invalid_argument with a message for a word it does not take.
RecordOptions parseRecordOptions(const std::vector<std::string>& args);

}  // namespace kelvaro::cli
