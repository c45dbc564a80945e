/*
 * Turns a file of readings into the JSON of a chart: reduced series, time ticks and limit events.
 * The options are parsed and checked together first, then the file is read once into a
 * ReadingsStore in a temporary folder, and everything after that is computed from the store. A
 * series index stands for a pair of line and column; it is built with seriesIndex and taken apart
 * again with division and remainder by readingColumns. The document is built whole before it is
 * printed, so a failure on the way leaves out untouched and ends in a message on err.
 */
#include "show_trends.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "files/temporary_folder.h"
#include "recordings/recording_readings.h"
#include "store/readings_store.h"
#include "text/iso_time.h"
#include "text/option_words.h"
#include "text/utf8_path.h"
#include "text/whole_number.h"
#include "time_option.h"
#include "views/limit_events.h"
#include "views/time_ticks.h"
#include "views/trends_charts.h"

namespace kelvaro::cli {

const char* const showTrendsUsage =
    "usage: kelvaro-cli show trends --width N [--from TIME] [--to TIME]\n"
    "                               [--columns voltage_V,current_A,...]\n"
    "                               [--limit COLUMN=LOW:HIGH]... FILE\n";

namespace {

struct TrendsOptions {
    // 0 means not given: the option itself accepts 1 to 100000 only.
    std::size_t width = 0;
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
    // Column indexes in the order they were named, which is also the order of the series in the
    // output.
    std::vector<std::size_t> columns;
    QuantityLimits limits{};
    std::string file;
};

// Puts the option's name before the parser's message. A second --limit for the same column
// replaces the first.
void limitOption(const std::string& value, QuantityLimits& limits) {
    try {
        const auto [column, limit] = parseLimitText(value);
        limits[column] = limit;
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("--limit ") + e.what());
    }
}

std::vector<std::size_t> columnsOption(const std::string& list) {
    std::vector<std::size_t> columns;
    // For "voltage_V,current_A", 19 characters long, the first comma is at 9 and start becomes 10;
    // then no comma is found, min gives 19, and start becomes 20, which ends the loop. The <=
    // makes an empty name after a trailing comma get looked up too, instead of being dropped
    // silently.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        const auto column = readingColumnNamed(name);
        if (!column) {
            throw std::invalid_argument("--columns: no column " + name +
                                        " in a readings CSV (voltage_V, current_A, ...)");
        }
        columns.push_back(*column);
        start = comma + 1;
    }
    return columns;
}

// Checks that concern several options, or a missing one, wait until all words are taken, so the
// options may come in any order.
TrendsOptions parseTrendsOptions(const std::vector<std::string>& args) {
    TrendsOptions options;
    OptionWords words(args);
    std::vector<std::string> files;
    while (!words.done()) {
        const std::string& word = words.take();
        if (word == "--width") {
            options.width = optionNumber<std::size_t>(word, words.valueOf(word), 1, 100'000);
        } else if (word == "--from") {
            options.from = momentOption(word, words.valueOf(word));
        } else if (word == "--to") {
            options.to = momentOption(word, words.valueOf(word));
        } else if (word == "--limit") {
            limitOption(words.valueOf(word), options.limits);
        } else if (word == "--columns") {
            options.columns = columnsOption(words.valueOf(word));
        } else if (word.size() > 1 && word.starts_with("--")) {
            throw std::invalid_argument("unknown option " + word);
        } else {
            // Collected rather than refused at once, so that none and too many are both judged by
            // one test below.
            files.push_back(word);
        }
    }
    if (options.width == 0) {
        throw std::invalid_argument("--width is needed: the columns of the chart");
    }
    if (files.size() != 1) {
        throw std::invalid_argument(files.empty() ? "no readings file given"
                                                  : "one readings file at a time");
    }
    // Possible here only when both ends are given; with one end missing, the other comes from the
    // store and runShowTrends compares them again.
    if (options.from && options.to && *options.to <= *options.from) {
        throw std::invalid_argument("--to must come after --from");
    }
    if (options.columns.empty()) {
        for (std::size_t column = 0; column < readingColumns; ++column) {
            options.columns.push_back(column);
        }
    }
    options.file = files.front();
    return options;
}

// A cell without readings becomes null instead of being left out, so the position in the array
// remains the chart column. The sum is in steps, not units: if a unit had 10 steps, a sum of 4604
// over 2 readings would give 4604 / (2 * 10) = 230.2.
nlohmann::ordered_json cellJson(const ChartCell& cell, std::size_t column) {
    if (!cell) {
        return nullptr;
    }
    // One division, so that a mean of 230.2 V reads 230.2.
    return {{"min", inUnit(cell->min, column)},
            {"mean", static_cast<double>(cell->sum) /
                         (static_cast<double>(cell->count) * stepsPerUnit(column))},
            {"max", inUnit(cell->max, column)},
            {"count", cell->count}};
}

// A readings CSV is taken whole or refused at its first reading that does not read; the other
// recordings hold frames, of which those that do not decode are left out as they were live,
// and counted on err. The file is read once, so that it may be a pipe.
std::uint64_t readInto(ReadingsStore& store, const std::string& file, std::ostream& err) {
    // Readings go into the store as they are read, before the unreadable ones are judged, so the
    // store may already hold some when this throws. The caller must then give the store up, as
    // runShowTrends does.
    const RecordingContent content = readRecording(
        pathFromUtf8(file), [&](const StoredReading& reading) { store.append(reading); });
    if (content.unreadable.count > 0) {
        if (content.kind == RecordingKind::readingsCsv) {
            // The reason goes without the file's name, which the handler in runShowTrends adds.
            throw std::runtime_error(content.unreadable.firstReason);
        }
        err << "kelvaro-cli show trends: " << content.unreadable.summary() << "\n";
    }
    return content.readings;
}

}  // namespace

int runShowTrends(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TrendsOptions options;
    try {
        options = parseTrendsOptions(args);
    } catch (const std::invalid_argument& e) {
        err << "kelvaro-cli show trends: " << e.what() << "\n" << showTrendsUsage;
        return 2;
    }
    try {
        // Declared before the store so that it is destroyed after it: the store lives in this
        // folder.
        const TemporaryFolder folder("kelvaro-trends-");
        ReadingsStore store(folder.path() / "readings");
        readInto(store, options.file, err);
        // Must come before firstTime and lastTime, which have no reading to answer for in an empty
        // store.
        if (store.empty()) {
            throw std::runtime_error("holds no reading");
        }
        const std::int64_t from = options.from.value_or(store.firstTime());
        // The 1 keeps the default span from being empty: a single reading at 5000 gives 5000 to
        // 5001, where 5000 to 5000 would be refused just below.
        const std::int64_t to = options.to.value_or(store.lastTime() + 1);
        // Catches a single given end that lies outside the readings, such as a --from after the
        // last one.
        if (to <= from) {
            throw std::runtime_error("the span ends before it starts (--to " + isoLocalTime(to) +
                                     ", --from " + isoLocalTime(from) + ")");
        }
        std::vector<std::size_t> series;
        auto seriesJson = nlohmann::ordered_json::array();
        for (const std::size_t column : options.columns) {
            for (std::size_t line = 0; line < readingLines; ++line) {
                // All lines of the first column come first, then all lines of the next; the series
                // in the output keep this order.
                series.push_back(seriesIndex({line, column}));
            }
        }
        const auto cells = store.columns(series, from, to, options.width);
        for (std::size_t s = 0; s < series.size(); ++s) {
            const std::size_t column = series[s] % readingColumns;
            auto columnsJson = nlohmann::ordered_json::array();
            for (const ChartCell& cell : cells[s]) {
                columnsJson.push_back(cellJson(cell, column));
            }
            seriesJson.push_back({{"phase", readingLineNames[series[s] / readingColumns]},
                                  {"column", readingColumnsInfo[column].name},
                                  {"name", curveName(series[s])},
                                  {"unit", readingColumnsInfo[column].unit},
                                  {"columns", std::move(columnsJson)}});
        }
        auto ticksJson = nlohmann::ordered_json::array();
        for (const TimeTick& tick : timeTicks(from, to, options.width)) {
            ticksJson.push_back({{"time", isoLocalTime(tick.time)}, {"label", tick.label}});
        }
        auto eventsJson = nlohmann::ordered_json::array();
        // Neither the span nor the chosen columns are passed on, so --from, --to and --columns do
        // not narrow the events.
        const LimitEvents events = limitEvents(store, options.limits);
        for (const LimitEvent& event : events.newest) {
            const std::size_t column = event.series % readingColumns;
            eventsJson.push_back({{"phase", readingLineNames[event.series / readingColumns]},
                                  {"column", readingColumnsInfo[column].name},
                                  {"name", curveName(event.series)},
                                  {"unit", readingColumnsInfo[column].unit},
                                  {"beyond", event.above ? "high" : "low"},
                                  {"start", isoLocalTime(event.start)},
                                  {"end", isoLocalTime(event.end)},
                                  {"extreme", event.extreme}});
        }
        // The keys are printed in the order written here, because the JSON type is an ordered one.
        // eventsCounted is the total that limitEvents reports, not the length of the list beside
        // it.
        const nlohmann::ordered_json document = {{"from", isoLocalTime(from)},
                                                 {"to", isoLocalTime(to)},
                                                 {"width", options.width},
                                                 {"series", std::move(seriesJson)},
                                                 {"timeTicks", std::move(ticksJson)},
                                                 {"events", std::move(eventsJson)},
                                                 {"eventsCounted", events.total}};
        out << document.dump(2) << "\n";
        return 0;
    } catch (const RecordingError& e) {  // names the file itself
        err << "kelvaro-cli show trends: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        // The messages thrown above, such as "holds no reading", do not say which file is meant,
        // so it is named here.
        err << "kelvaro-cli show trends: " << options.file << ": " << e.what() << "\n";
        return 2;
    }
}

}  // namespace kelvaro::cli
