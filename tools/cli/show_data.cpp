/*
 * Picks one reading out of a recording and prints it as indented JSON. The words are parsed into
 * DataOptions first; then readRecording passes the readings one by one to a callback that keeps
 * only the best candidate so far. What to report about the recording is decided after the read,
 * from the counts it returned. Messages go to err and only the document goes to out, so out stays
 * empty when the result is 2.
 */
#include "show_data.h"

#include <iostream>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "recordings/recording_readings.h"
#include "text/option_words.h"
#include "text/utf8_path.h"
#include "time_option.h"
#include "views/reading_json.h"
#include "views/readings_csv.h"

namespace kelvaro::cli {

const char* const showDataUsage = "usage: kelvaro-cli show data [--at TIME] FILE\n";

namespace {

struct DataOptions {
    // Empty without --at: then no reading is too late, and the latest one is shown.
    std::optional<std::int64_t> at;
    // The time as typed, repeated in the message when no reading is early enough.
    std::string atText;
    std::string file;
};

DataOptions parseOptions(const std::vector<std::string>& args) {
    DataOptions options;
    OptionWords words(args);
    while (!words.done()) {
        const std::string& word = words.take();
        if (word == "--at") {
            const std::string& value = words.valueOf(word);
            options.at = momentOption(word, value);
            options.atText = value;
        } else if (word.size() > 1 && word.starts_with("--")) {
            throw std::invalid_argument("unknown option " + word);
        } else if (!options.file.empty()) {
            throw std::invalid_argument("one recording at a time, not " + word + " too");
        } else {
            options.file = word;
        }
    }
    if (options.file.empty()) {
        throw std::invalid_argument("no recording given");
    }
    return options;
}

}  // namespace

int runShowData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    DataOptions options;
    try {
        options = parseOptions(args);
    } catch (const std::invalid_argument& e) {
        err << "kelvaro-cli show data: " << e.what() << "\n" << showDataUsage;
        return 2;
    }
    // The last reading at or before the time: of several with that time, the last in the file.
    std::optional<StoredReading> shown;
    RecordingContent content;
    try {
        content = readRecording(pathFromUtf8(options.file), [&](const StoredReading& reading) {
            if (!options.at || reading.time <= *options.at) {
                // With --at 25 and times 10, 30, 20, the 10 is kept, 30 is passed over and 20
                // replaces 10.
                if (!shown || reading.time >= shown->time) {
                    shown = reading;
                }
            }
        });
    } catch (const RecordingError& e) {
        err << "kelvaro-cli show data: " << e.what() << "\n";
        return 2;
    }
    // Comes before the test of shown, which is empty here too and would wrongly blame the time.
    if (content.readings == 0) {
        err << "kelvaro-cli show data: " << options.file << " holds no frame: "
            << (content.unreadable.count == 0 ? "it holds none" : content.unreadable.summary())
            << "\n";
        return 2;
    }
    if (!shown) {
        err << "kelvaro-cli show data: " << options.file << " holds no reading at or before "
            << options.atText << "\n";
        return 2;
    }
    if (content.unreadable.count > 0) {
        err << "kelvaro-cli show data: " << content.unreadable.summary() << "\n";
    }
    if (content.backInTime.count > 0) {
        err << "kelvaro-cli show data: " << content.backInTime.summary() << "\n";
    }
    out << readingJson(*shown).dump(2) << "\n";
    return 0;
}

}  // namespace kelvaro::cli
