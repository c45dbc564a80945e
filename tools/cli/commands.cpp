/*
 * Keeps one table of verbs from which both dispatch and the top-level help are made. commandNamed
 * finds the entry for a word, and its run pointer leads to a small adapter that binds the
 * process's standard streams, and for decode and show a system clock, to the verb's own run
 * function. record also shares a stop flag with the signal handler. The table's order is the order
 * of the help.
 */
#include "commands.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>

#include "decode_command.h"
#include "ports_command.h"
#include "record_command.h"
#include "record_options.h"
#include "show_command.h"
#include "text/local_time.h"

namespace kelvaro::cli {

const char* const portsUsage = "usage: kelvaro-cli ports\n";

const char* const portsHelp =
    "usage: kelvaro-cli ports\n"
    "\n"
    "Lists the serial ports that libserialport finds, one name a line, on\n"
    "standard output; the names are those --port takes.\n"
    "\n"
    "Example:\n"
    "  kelvaro-cli ports\n";

namespace {

// Set by the handler and polled by runRecord; nothing clears it, which suits a process that runs
// one verb.
std::atomic<bool> stopRequested{false};

extern "C" void requestStop(int) {
    stopRequested = true;
}

int decode(const std::vector<std::string>& rest) {
    const SystemClock clock;
    return runDecode(rest, std::cin, std::cout, std::cerr, clock);
}

int show(const std::vector<std::string>& rest) {
    const SystemClock clock;
    return runShow(rest, std::cin, std::cout, std::cerr, clock);
}

int ports(const std::vector<std::string>&) {
    return runPorts(std::cout, std::cerr);
}

// Ctrl-C and SIGTERM end a record with what was read written whole.
int record(const std::vector<std::string>& rest) {
    // Installed before runRecord, so a signal during its setup is kept in the flag: the polling
    // loop is then not entered and the recorder still finishes.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    return runRecord(rest, std::cout, std::cerr, stopRequested);
}

// Copies pointers defined in other source files while the program starts. decodeUsage is set from
// a literal, hence before such copying; a text built at run time might still be null here.
const Command table[] = {
    {"decode", decodeUsage, decodeHelp,
     "run the acquisition pipeline on captured reads (one file a poll, - for standard\n"
     "input) and print the history, the trace and the frame buffer as JSON",
     decode},
    {"ports", portsUsage, portsHelp, "list the serial ports, one name a line", ports},
    {"record", recordUsage, recordHelp,
     "read a port until stopped: the trace to a CSV file, the records as JSON lines,\n"
     "the readings to a readings CSV, every reading to an MQTT broker or InfluxDB",
     record},
    {"show", showUsage, showHelp,
     "print what a screen shows, as JSON: the Graphs or the Fresnel Diagram screen of\n"
     "captured reads, the Trends screen of a span or the Data screen of a recording",
     show},
};

// Continuation lines of a summary are indented under its first.
constexpr std::string_view summaryIndent = "          ";

}  // namespace

std::span<const Command> commands() {
    return table;
}

const Command* commandNamed(std::string_view verb) {
    const auto found =
        std::find_if(std::begin(table), std::end(table),
                     [verb](const Command& command) { return command.verb == verb; });
    // The pointer is into the static table, so it stays valid and must not be freed.
    return found == std::end(table) ? nullptr : &*found;
}

std::string topLevelUsage() {
    constexpr std::string_view first = "usage: ";
    const std::string more(first.size(), ' ');
    std::string text;
    const auto usageLines = [&](std::string_view usage) {
        text += text.empty() ? std::string(first) : more;
        // The first usage keeps its "usage: "; later ones have it replaced by seven spaces, so the
        // commands line up.
        text += usage.substr(usage.starts_with(first) ? first.size() : 0);
    };
    for (const Command& command : table) {
        usageLines(command.usage);
    }
    usageLines("kelvaro-cli VERB --help\n");
    usageLines("kelvaro-cli --version\n");
    for (const Command& command : table) {
        std::string line = "  " + std::string(command.verb);
        // Pads "  ports" from 7 characters to 10. resize would also cut, so a verb needs at most 7
        // letters to keep a space after it.
        line.resize(summaryIndent.size(), ' ');
        for (const char c : std::string_view(command.summary)) {
            line += c;
            if (c == '\n') {
                line += summaryIndent;
            }
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace kelvaro::cli
