// kelvaro-cli: the tool's companion on the command line.
#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "checked_output.h"
#include "decode_command.h"
#include "files/new_file.h"
#include "ports_command.h"
#include "record_command.h"
#include "record_options.h"
#include "show_command.h"
#include "text/binary_streams.h"
#include "text/help_option.h"
#include "text/utf8_path.h"
#include "text/version_option.h"

namespace {

// Printed for --help, for an empty command line and after an unknown command. The options of each
// verb are also spelled out in its own usage text, so a changed option must be changed in both.
constexpr const char* usage =
    "usage: kelvaro-cli decode [--time YYYY-MM-DDTHH:MM:SS] FILE...\n"
    "       kelvaro-cli ports\n"
    "       kelvaro-cli record --port NAME [--baud N] [--period S] [--csv FILE] [--jsonl]\n"
    "                          [--readings FILE] [--config FILE]\n"
    "       kelvaro-cli show graphs|fresnel [choices] FILE...\n"
    "       kelvaro-cli --version\n"
    "  decode  run the acquisition pipeline on captured reads (one file a poll, - for standard\n"
    "          input) and print the history, the trace and the frame buffer as JSON\n"
    "  ports   list the serial ports, one name a line\n"
    "  record  read a port until stopped: the trace to a CSV file, the records as JSON lines\n"
    "  show    run the polls of captured reads and print what a screen shows, as JSON\n";

// Shared by the signal handler, which sets it, and the loop of runRecord, which reads it; atomic
// because the signal may come at any point of that loop.
std::atomic<bool> stopRequested{false};

// Does no more than raise the flag: the loop of runRecord sees it, ends, and closes the port
// outside the handler.
extern "C" void requestStop(int) {
    stopRequested = true;
}

// Differs from the exit codes 0 and 2, so that main can tell a verb that run does not know from
// one that failed.
constexpr int unknownCommand = -1;

int run(const std::string& verb, const std::vector<std::string>& rest) {
    if (verb == "decode") {
        const kelvaro::SystemClock clock;
        return kelvaro::cli::runDecode(rest, std::cin, std::cout, std::cerr, clock);
    }
    if (verb == "show") {
        const kelvaro::SystemClock clock;
        return kelvaro::cli::runShow(rest, std::cin, std::cout, std::cerr, clock);
    }
    if (verb == "ports") {
        return kelvaro::cli::runPorts(std::cout, std::cerr);
    }
    if (verb == "record") {
        // Installed for record alone, which has a port to close; the other verbs leave the
        // handling of Ctrl-C as it was. It comes before runRecord, so that a signal during the
        // opening of the port is not lost.
        std::signal(SIGINT, requestStop);
        std::signal(SIGTERM, requestStop);
        return kelvaro::cli::runRecord(rest, std::cout, std::cerr, stopRequested);
    }
    return unknownCommand;
}

}  // namespace

int main(int argc, char** argv) {
    kelvaro::ignoreFileSizeSignal();  // a file size limit is then a failed write, said in words
    kelvaro::useBinaryStandardStreams();
    const std::vector<std::string> words = kelvaro::argumentsOf(argc, argv);
    // Help that was asked for is an answer: standard output and 0. An empty command line is a
    // mistake: standard error and 2. The test for empty comes first because words[0] needs a word.
    if (words.empty() || words[0] == "--help" || words[0] == "-h") {
        (words.empty() ? std::cerr : std::cout) << usage;
        return words.empty() ? 2 : 0;
    }
    if (words[0] == "--version") {
        std::cout << kelvaro::versionLine("kelvaro-cli") << "\n";
        return 0;
    }
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    // Looked at before a verb runs, so that "record --help" opens no port and needs no --port. An
    // unknown verb matches no entry of the table and goes on to the error below.
    if (kelvaro::asksForHelp(rest)) {
        const std::pair<const char*, const char*> verbs[] = {
            {"decode", kelvaro::cli::decodeHelp},
            {"ports",
             "usage: kelvaro-cli ports\n"
             "\n"
             "Lists the serial ports that libserialport finds, one name a line, on\n"
             "standard output; the names are those --port takes.\n"
             "\n"
             "Example:\n"
             "  kelvaro-cli ports\n"},
            {"record", kelvaro::cli::recordHelp},
            {"show", kelvaro::cli::showHelp}};
        for (const auto& [verb, verbUsage] : verbs) {
            if (words[0] == verb) {
                std::cout << verbUsage;
                return 0;
            }
        }
    }
    const int status = run(words[0], rest);
    if (status == unknownCommand) {
        std::cerr << "kelvaro-cli: unknown command " << words[0] << "\n" << usage;
        return 2;
    }
    if (status != 0) {
        return status;  // it said why
    }
    // What a verb printed is its answer: one that did not reach its reader is a failure.
    try {
        // Text may still be in the buffer when a verb returns 0, so a full disk can show first at
        // this flush. A write that failed earlier has left the stream in a failed state and is
        // caught here too.
        kelvaro::cli::CheckedStream(std::cout, "standard output").flush();
    } catch (const kelvaro::cli::WriteError& e) {
        std::cerr << "kelvaro-cli " << words[0] << ": " << e.what() << "\n";
        return 2;
    }
    return status;
}
