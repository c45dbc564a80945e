/*
 * Turns the words after the verb into a time and a list of files, has pollCaptureFiles run them,
 * and prints the result as one JSON document. Input, output and clock are all handed in by the
 * caller. Reading and polling end before the first byte goes to out, so a failure there leaves out
 * empty and only err is written.
 */
#include "decode_command.h"

#include <iostream>
#include <optional>

#include <nlohmann/json.hpp>

#include "capture_files.h"
#include "history_json.h"
#include "text/option_words.h"
#include "time_option.h"

namespace kelvaro::cli {

namespace {

// An empty time means the trace is stamped from the clock. The order of files is the order of the
// polls, and a capture named twice is polled twice.
struct DecodeOptions {
    std::optional<LocalTime> time;
    std::vector<std::string> files;
};

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

DecodeOptions parseOptions(const std::vector<std::string>& args) {
    DecodeOptions options;
    OptionWords words(args);
    while (!words.done()) {
        const std::string& word = words.take();
        if (word == "--time") {
            const std::string& value = words.valueOf(word);
            // Gives nothing for a value that does not parse. When --time is repeated, the last one
            // wins.
            options.time = parseLocalTime(value);
            if (!options.time) {
                throw UsageError("--time takes a local time as YYYY-MM-DDTHH:MM:SS, not " + value);
            }
        } else if (word.size() > 1 && word.starts_with("--")) {
            throw UsageError("unknown option " + word);
        } else {
            // A lone "-" lands here, as it does not begin with two dashes, and is later read as
            // standard input.
            options.files.push_back(word);
        }
    }
    // Without this check an empty list would run no poll and print an empty history with exit code
    // 0.
    if (options.files.empty()) {
        throw UsageError("no capture file given");
    }
    return options;
}

}  // namespace

const char* const decodeUsage = "usage: kelvaro-cli decode [--time YYYY-MM-DDTHH:MM:SS] FILE...\n";

// The first line repeats decodeUsage word for word, so a change to one has to be made in both.
const char* const decodeHelp =
    "usage: kelvaro-cli decode [--time YYYY-MM-DDTHH:MM:SS] FILE...\n"
    "\n"
    "Runs the window's acquisition on captured reads of a port, one FILE a poll in the order\n"
    "given (- reads standard input), and prints one JSON document on standard output: the\n"
    "history (\"phases\"), the trace (\"rawText\", \"timestampedText\"), the last frame buffer\n"
    "and the malformed frames met (\"errors\"). A file of more than 64 MiB is refused.\n"
    "A recording of the tool (a trace CSV, a readings CSV, JSON lines, a journal), given\n"
    "alone, gives the history at its last reading, each entry with its time; its lines that\n"
    "cannot be read are said on standard error.\n"
    "\n"
    "  --time T   stamps the trace with this local time instead of the clock's, so that\n"
    "             the output is the same at every run\n"
    "Exits 0 when every file could be read, 2 otherwise.\n"
    "\n"
    "Example:\n"
    "  kelvaro-cli decode --time 2024-05-02T14:03:07 samples/star-frame.txt | jq .phases\n";

int runDecode(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err, const Clock& clock) {
    DecodeOptions options;
    CapturedPolls polls;
    try {
        options = parseOptions(args);
        polls = pollCaptureFiles(options.files, in, options.time, clock);
    } catch (const std::invalid_argument& e) {
        err << "kelvaro-cli decode: " << e.what() << "\n" << decodeUsage;
        return 2;
    } catch (const std::exception& e) {
        err << "kelvaro-cli decode: " << e.what() << "\n";
        return 2;
    }
    // Set only for a recording read in part. It is a warning: the history is still printed and the
    // exit code stays 0.
    if (!polls.unreadable.empty()) {
        err << "kelvaro-cli decode: " << polls.unreadable << "\n";
    }
    // ordered_json keeps the keys in the order written here, where plain json would sort them. For
    // a recording, trameBuffer and errors are empty arrays, since no poll was run.
    const nlohmann::ordered_json document = {
        {"phases", historyJson(polls.phases)},
        {"rawText", polls.trace.rawText},
        {"timestampedText", polls.trace.timestampedText},
        {"trameBuffer", polls.trameBuffer},
        {"errors", polls.errors},
    };
    out << document.dump(2) << "\n";
    // Does not vouch for the write: main flushes standard output afterwards and exits 2 if that
    // fails.
    return 0;
}

}  // namespace kelvaro::cli
