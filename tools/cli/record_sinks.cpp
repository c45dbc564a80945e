/*
 * Gathers what publishing needs beyond the command line, the secrets and the queue folder, and
 * hands it with the options to makeReadingSinks. Each of the two is sought first where the options
 * point, then in the environment or the user's state folder.
 */
#include "record_sinks.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "config/app_config.h"
#include "publish/reading_sinks.h"
#include "text/utf8_path.h"

namespace kelvaro::cli {

namespace {

// The first line of the file, never the command line, where other users of the machine read it.
std::string passwordOf(const RecordOptions& options) {
    if (options.mqttPasswordFile.empty()) {
        return environmentVariable("KELVARO_MQTT_PASSWORD").value_or("");
    }
    // An empty file makes getline fail without setting errno; a value left by an earlier call
    // would then be given as the reason.
    errno = 0;
    std::ifstream in(pathFromUtf8(options.mqttPasswordFile), std::ios::binary);
    std::string password;
    if (!in || !std::getline(in, password)) {
        throw std::invalid_argument("--mqtt-password-file " + options.mqttPasswordFile +
                                    ": cannot be read (" +
                                    (errno != 0 ? std::strerror(errno) : "it is empty") + ")");
    }
    // Binary mode keeps the carriage return of a Windows line end: "abc\r\n" must give "abc".
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    return password;
}

std::filesystem::path queuesOf(const RecordOptions& options) {
    if (!options.queueFolder.empty()) {
        return pathFromUtf8(options.queueFolder);
    }
    const auto state = userStateFolder();
    if (!state) {
        throw std::invalid_argument(
            "no folder is known for the queues (HOME is not set): give --queue-dir DIR");
    }
    return *state / "queues";
}

}  // namespace

std::vector<std::unique_ptr<ReadingSink>> makeSinks(const RecordOptions& options,
                                                    const MeterName& meter) {
    // Without publishing, neither the environment nor a queue folder is needed.
    if (!options.publish.any()) {
        return {};
    }
    const PublishSecrets secrets{
        options.publish.mqttUrl.empty() ? std::string() : passwordOf(options),
        environmentVariable("KELVARO_INFLUX_TOKEN").value_or("")};
    return makeReadingSinks(options.publish, secrets, meter, queuesOf(options));
}

}  // namespace kelvaro::cli
