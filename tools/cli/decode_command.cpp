#include "decode_command.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

#include "acquisition/acquisition_loop.h"
#include "capture_files.h"
#include "capture_port.h"
#include "errors.h"
#include "history_json.h"
#include "text/option_words.h"
#include "time_option.h"

namespace kelvaro::cli {

namespace {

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
            options.time = parseLocalTime(value);
            if (!options.time) {
                throw UsageError("--time takes a local time as YYYY-MM-DDTHH:MM:SS, not " + value);
            }
        } else if (word.size() > 1 && word.starts_with("--")) {
            throw UsageError("unknown option " + word);
        } else {
            options.files.push_back(word);
        }
    }
    if (options.files.empty()) {
        throw UsageError("no capture file given");
    }
    return options;
}

}  // namespace

const char* const decodeUsage = "usage: kelvaro-cli decode [--time YYYY-MM-DDTHH:MM:SS] FILE...\n";

int runDecode(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err, const Clock& clock) {
    DecodeOptions options;
    std::vector<std::vector<std::uint8_t>> reads;
    try {
        options = parseOptions(args);
        for (const auto& name : options.files) {
            reads.push_back(readCapture(name, in));
        }
    } catch (const std::invalid_argument& e) {
        err << "kelvaro-cli decode: " << e.what() << "\n" << decodeUsage;
        return 2;
    } catch (const std::exception& e) {
        err << "kelvaro-cli decode: " << e.what() << "\n";
        return 2;
    }

    const FixedClock fixed(options.time.value_or(LocalTime{}));
    const Clock& pollClock = options.time ? static_cast<const Clock&>(fixed) : clock;
    Phases phases;
    TempoData trace;
    AcquisitionLoop loop(phases, trace, pollClock);
    const auto errors = pollCaptures(std::move(reads), loop);
    const nlohmann::ordered_json document = {
        {"phases", historyJson(phases)},
        {"rawText", trace.rawText},
        {"timestampedText", trace.timestampedText},
        {"trameBuffer", loop.trameBuffer()},
        {"errors", errors},
    };
    out << document.dump(2) << "\n";
    return 0;
}

}  // namespace kelvaro::cli
