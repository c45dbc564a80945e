/*
 * Turns the words after "record" into a RecordOptions and holds the texts that explain them.
 * parseRecordOptions takes the words one by one and looks for what is missing only after the last,
 * so the options may come in any order. It opens no file and no port. What it refuses is thrown as
 * std::invalid_argument, which runRecord answers with the message, recordUsage and exit code 2.
 */
#include "record_options.h"

#include <stdexcept>

#include "classes/serialport_selected.h"
#include "text/option_words.h"
#include "text/whole_number.h"

namespace kelvaro::cli {

// The same synopsis opens recordHelp and stands in the usage of main.cpp: an option added or
// renamed must be changed in all three.
const char* const recordUsage =
    "usage: kelvaro-cli record --port NAME [--baud N] [--period S] [--csv FILE] [--jsonl]\n"
    "                          [--readings FILE] [--config FILE]\n";

const char* const recordHelp =
    "usage: kelvaro-cli record --port NAME [--baud N] [--period S] [--csv FILE] [--jsonl]\n"
    "                          [--readings FILE] [--config FILE]\n"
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
    "At least one of --csv, --jsonl and --readings is needed. Malformed frames, a lost port and "
    "its\n"
    "return are told on standard error; a lost port is tried again once a second.\n"
    "Stop with Ctrl-C (or SIGTERM): what was read is written whole before the exit.\n"
    "\n"
    "Example:\n"
    "  kelvaro-cli record --port /dev/ttyUSB0 --period 1 --csv bench.csv --jsonl > bench.jsonl\n";

// A repeated option overwrites the earlier value: "--port COM3 --port COM4" records COM4.
RecordOptions parseRecordOptions(const std::vector<std::string>& args) {
    RecordOptions options;
    OptionWords words(args);
    while (!words.done()) {
        const std::string& option = words.take();
        // Called only in the branches of options that take a value. Fetched for every option, it
        // would make --jsonl swallow the next word: in "--jsonl --csv a.csv" that would be --csv.
        const auto value = [&]() -> const std::string& { return words.valueOf(option); };
        if (option == "--port") {
            options.port = value();
        } else if (option == "--baud") {
            // The lowest speed taken is 1, so 0 is refused here, while --period below takes 0.
            options.baud = optionNumber<int>(option, value(), 1);
        } else if (option == "--period") {
            // Checked against the longest period SerialportSelected allows, but it does not set
            // how often the port is read: runRecord works out that interval from the baud rate.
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
        } else {
            throw std::invalid_argument("unknown option " + option);
        }
    }
    // An empty port is the sign that --port was not given, which can be known only once all the
    // words are taken.
    if (options.port.empty()) {
        throw std::invalid_argument("--port NAME is needed");
    }
    // One output is enough: "--port COM3 --jsonl" passes, while "--port COM3" alone is refused
    // before the port is opened, as its frames would go nowhere.
    if (options.csvPath.empty() && !options.jsonl && options.readingsPath.empty()) {
        throw std::invalid_argument(
            "nothing to record to: give --csv FILE, --jsonl, --readings FILE or several");
    }
    return options;
}

}  // namespace kelvaro::cli
