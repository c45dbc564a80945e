#include "record_options.h"

#include <stdexcept>

#include "classes/serialport_selected.h"
#include "text/option_words.h"
#include "text/whole_number.h"

namespace kelvaro::cli {

const char* const recordUsage =
    "usage: kelvaro-cli record --port NAME [--baud N] [--period S] [--csv FILE] [--jsonl]\n";

RecordOptions parseRecordOptions(const std::vector<std::string>& args) {
    RecordOptions options;
    OptionWords words(args);
    while (!words.done()) {
        const std::string& option = words.take();
        const auto value = [&]() -> const std::string& { return words.valueOf(option); };
        if (option == "--port") {
            options.port = value();
        } else if (option == "--baud") {
            options.baud = optionNumber<int>(option, value(), 1);
        } else if (option == "--period") {
            options.periodSeconds = optionNumber<std::int64_t>(
                option, value(), 0, SerialportSelected::longestPeriodSeconds);
        } else if (option == "--csv") {
            options.csvPath = value();
        } else if (option == "--jsonl") {
            options.jsonl = true;
        } else {
            throw std::invalid_argument("unknown option " + option);
        }
    }
    if (options.port.empty()) {
        throw std::invalid_argument("--port NAME is needed");
    }
    if (options.csvPath.empty() && !options.jsonl) {
        throw std::invalid_argument("nothing to record to: give --csv FILE, --jsonl or both");
    }
    return options;
}

}  // namespace kelvaro::cli
