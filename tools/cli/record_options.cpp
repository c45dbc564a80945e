/*
 * Turns the words after `record` into one RecordOptions, or throws std::invalid_argument with a
 * message to show. The words are read once from left to right, each option storing its value as it
 * comes. The rules that tie options together are checked only after the last word, because options
 * may come in any order. makeSinks and Recorder then work from the result; Recorder keeps a
 * reference to it, so the options must outlive the recorder.
 */
#include "record_options.h"

#include <stdexcept>

#include "classes/serialport_selected.h"
#include "text/option_words.h"
#include "text/whole_number.h"

namespace kelvaro::cli {

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be visible in this file only. recordHelp opens with the same synopsis, so a new
// option has to be written in both texts as well as in the chain of parseRecordOptions.
const char* const recordUsage =
    "usage: kelvaro-cli record --port NAME [--baud N] [--period S] [--csv FILE] [--jsonl]\n"
    "                          [--readings FILE] [--config FILE]\n"
    "                          [--mqtt URL [--mqtt-user NAME] [--mqtt-password-file FILE]\n"
    "                           [--mqtt-ca FILE] [--mqtt-prefix P] [--device NAME]\n"
    "                           [--mqtt-version 3.1.1|5] [--no-discovery]] [--influx URL]\n"
    "                          [--queue-dir DIR]\n";

// Adjacent literals are joined into one string, so a line ends where "\n" stands and not where the
// source line does. The defaults told here are set elsewhere and must be kept in step by hand: the
// period of 1, for instance, is the initial value of RecordOptions::periodSeconds.
const char* const recordHelp =
    "usage: kelvaro-cli record --port NAME [--baud N] [--period S] [--csv FILE] [--jsonl]\n"
    "                          [--readings FILE] [--config FILE]\n"
    "                          [--mqtt URL [--mqtt-user NAME] [--mqtt-password-file FILE]\n"
    "                           [--mqtt-ca FILE] [--mqtt-prefix P] [--device NAME]\n"
    "                           [--mqtt-version 3.1.1|5] [--no-discovery]] [--influx URL]\n"
    "                          [--queue-dir DIR]\n"
    "\n"
    "Reads the device on a serial port until stopped, and keeps every frame it sends.\n"
    "\n"
    "  --port NAME   the serial port: /dev/ttyUSB0 on Linux, COM3 on Windows\n"
    "                (kelvaro-cli ports lists them)\n"
    "  --baud N      the line speed, 1 to 4000000; by default the one of the\n"
    "                configuration file (\"config\" -> \"serialPort\" -> \"baudRate\")\n"
    "  --config FILE the configuration file; by default ~/.config/Kelvaro/config.json\n"
    "                when it exists, otherwise the one installed with the program\n"
    "                (/usr/share/kelvaro-tool/assets/config.json, or assets/config.json\n"
    "                beside the program in a build folder and on Windows)\n"
    "  --period S    the window's polling period, taken for scripts made for it (1 by\n"
    "                default); the port is read as bytes arrive whatever the period, and\n"
    "                every whole frame is kept\n"
    "  --csv FILE    appends the timestamped trace to FILE, as the window's Debug screen\n"
    "                saves it (\"2024-05-02 14.03.07, A,S,2301,...\"), flushed at each read\n"
    "  --jsonl       writes each decoded line to standard output as one JSON object:\n"
    "                {\"time\": ISO 8601 local time, \"line\": \"phase1\"..\"sum\", \"record\": "
    "{...}}\n"
    "  --readings FILE  appends every decoded line to FILE as a readings CSV: a header\n"
    "                row, then one row a line (time, line, wiring, each value in its unit),\n"
    "                the file the window's \"Record…\" writes; a write that fails ends the\n"
    "                record with the rows before it whole\n"
    "  --mqtt URL    publishes every reading with QoS 1 to the broker at mqtt://HOST[:PORT]\n"
    "                (1883) or mqtts://HOST[:PORT] (TLS, 8883), under PREFIX/DEVICE/PHASE\n"
    "                (phase1, phase2, phase3, sum) as one JSON object: time, wiring and the\n"
    "                readings CSV's columns; PREFIX/DEVICE/availability is \"online\", retained,\n"
    "                with \"offline\" as the last will\n"
    "  --mqtt-user NAME  the broker's login; the password is the first line of the file\n"
    "                named by --mqtt-password-file FILE, or KELVARO_MQTT_PASSWORD\n"
    "  --mqtt-ca FILE  the authority (PEM) that signed a TLS broker's certificate; by default\n"
    "                the system's\n"
    "  --mqtt-prefix P  the topics' first levels (kelvaro by default); not beginning with\n"
    "                $, the broker's own topics\n"
    "  --device NAME the meter's name, its topic level and InfluxDB tag; by default\n"
    "                usb-SERIAL, the serial number of the port's USB adapter, else the\n"
    "                port's path made a name (ttyACM0 for /dev/ttyACM0, srv_a_ttyUSB0 for\n"
    "                /srv/a/ttyUSB0); the name in use is said at the start\n"
    "  --mqtt-version 3.1.1|5  the protocol spoken (3.1.1 by default); an MQTT 5 broker also\n"
    "                says when it refuses a reading, which then waits and is sent again\n"
    "  --no-discovery  publishes no Home Assistant configuration (homeassistant/sensor/...,\n"
    "                retained, by default)\n"
    "  --influx URL  writes every reading to InfluxDB, a 1.x write URL\n"
    "                (http://HOST:8086/write?db=NAME) or a 2.x one\n"
    "                (.../api/v2/write?org=NAME&bucket=NAME, the token from\n"
    "                KELVARO_INFLUX_TOKEN): measurement kelvaro, tags device, phase and wiring,\n"
    "                a field a value named as the readings CSV's columns, in batches of at most\n"
    "                a second or 5,000 lines\n"
    "  --queue-dir DIR  where each sink keeps the readings its server has not acknowledged, in\n"
    "                order, through a lost server and a restart (DIR/mqtt-DEVICE,\n"
    "                DIR/influx-DEVICE; 1 GB each at most, the oldest going first); by default\n"
    "                ~/.local/state/Kelvaro/queues\n"
    "At least one of --csv, --jsonl, --readings, --mqtt and --influx is needed. Malformed frames, "
    "a lost "
    "port and its\n"
    "return are told on standard error; a lost port is tried again once a second.\n"
    "The servers' state is told on standard error at each change (\"MQTT: connected; queue\n"
    "empty\"); a server that cannot be reached is tried again, waiting up to 30 s.\n"
    "Stop with Ctrl-C (or SIGTERM): what was read is written whole before the exit.\n"
    "\n"
    "Example:\n"
    "  kelvaro-cli record --port /dev/ttyUSB0 --period 1 --csv bench.csv --jsonl > bench.jsonl\n"
    "  KELVARO_MQTT_PASSWORD=... kelvaro-cli record --port /dev/ttyUSB0 --mqtt mqtt://lab:1883 \\\n"
    "      --mqtt-user bench3\n";

// Stops at the first mistake, so one run reports one of them. An option given twice keeps its last
// value: --port COM3 --port COM4 leaves COM4. Whatever is not given keeps the initial value it has
// in RecordOptions.
RecordOptions parseRecordOptions(const std::vector<std::string>& args) {
    RecordOptions options;
    // The words are read in place and not copied, so args has to stay alive and unchanged until
    // the loop ends.
    OptionWords words(args);
    while (!words.done()) {
        const std::string& option = words.take();
        // Called only in the branches whose option takes a value, so --jsonl and --no-discovery
        // leave the next word to be read as an option. The option's name goes along for the error
        // message.
        const auto value = [&]() -> const std::string& { return words.valueOf(option); };
        if (option == "--port") {
            options.port = value();
        } else if (option == "--baud") {
            // Stays unset without the option, which is how a speed given by the user is told from
            // one to be taken from the configuration file.
            options.baud = optionNumber<int>(option, value(), 1);
        } else if (option == "--period") {
            // The upper bound is the constant of the window's own serial state, so that both
            // accept the same periods.
            options.periodSeconds = optionNumber<std::int64_t>(
                option, value(), 0, SerialportSelected::longestPeriodSeconds);
        } else if (option == "--csv") {
            options.csvPath = value();
        } else if (option == "--readings") {
            options.readingsPath = value();
        } else if (option == "--jsonl") {
            options.jsonl = true;
        } else if (option == "--config") {
            options.configPath = value();
        } else if (option == "--mqtt") {
            options.publish.mqttUrl = value();
        } else if (option == "--mqtt-user") {
            options.publish.mqttUser = value();
        } else if (option == "--mqtt-password-file") {
            options.mqttPasswordFile = value();
        } else if (option == "--mqtt-ca") {
            options.publish.mqttCaFile = value();
        } else if (option == "--mqtt-prefix") {
            options.publish.mqttPrefix = value();
        } else if (option == "--device") {
            options.publish.device = value();
        } else if (option == "--no-discovery") {
            options.publish.discovery = false;
        } else if (option == "--mqtt-version") {
            const std::string& version = value();
            // The protocol is kept as a bool, so the word must be checked first: without this test
            // "3.1" or "5.0" would quietly select 3.1.1. The comparison is exact.
            if (version != "3.1.1" && version != "5") {
                throw std::invalid_argument("--mqtt-version takes 3.1.1 or 5, not \"" + version +
                                            "\"");
            }
            options.publish.mqtt5 = version == "5";
        } else if (option == "--influx") {
            options.publish.influxUrl = value();
        } else if (option == "--queue-dir") {
            options.queueFolder = value();
        } else if (option.starts_with("-")) {
            // Reached only by words that match no name above, so a new option's branch has to
            // stand before this one.
            throw std::invalid_argument("unknown option " + option);
        } else {
            // Not said back: a word astray may be a password meant for no option.
            throw std::invalid_argument(
                "a word that follows no option: each value goes right after its option");
        }
    }
    // From here on the options are checked against each other. An empty port counts as not given.
    if (options.port.empty()) {
        throw std::invalid_argument("--port NAME is needed");
    }
    // --port COM3 alone is refused, while --port COM3 --jsonl passes. publish.any() is also the
    // test by which makeSinks decides whether there is a sink to make, so the two agree on what
    // publishing means.
    if (options.csvPath.empty() && !options.jsonl && options.readingsPath.empty() &&
        !options.publish.any()) {
        throw std::invalid_argument(
            "nothing to record to: give --csv FILE, --jsonl, --readings FILE, --mqtt URL, "
            "--influx URL or several");
    }
    // These three options would otherwise be ignored without a word when the URL is forgotten. The
    // test waits for the end of the loop so that --mqtt-user may come before --mqtt.
    if (options.publish.mqttUrl.empty()) {
        // std::pair deduces const char* for each name, which gives the three pairs one type
        // although the literals differ in length; the list could not be formed otherwise. The
        // order decides which option is named when several are given: with --mqtt-user and
        // --mqtt-ca, the message speaks of --mqtt-user.
        for (const auto& [given, name] :
             {std::pair{!options.publish.mqttUser.empty(), "--mqtt-user"},
              std::pair{!options.mqttPasswordFile.empty(), "--mqtt-password-file"},
              std::pair{!options.publish.mqttCaFile.empty(), "--mqtt-ca"}}) {
            if (given) {
                throw std::invalid_argument(std::string(name) + " goes with --mqtt URL");
            }
        }
    }
    // Runs last, so that a missing port, output or --mqtt is told before anything about the
    // settings themselves.
    checkPublishSettings(options.publish);
    return options;
}

}  // namespace kelvaro::cli
