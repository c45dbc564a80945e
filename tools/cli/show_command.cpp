#include "show_command.h"

#include <iostream>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "capture_files.h"
#include "text/option_words.h"
#include "time_option.h"
#include "views/data_phase.h"
#include "views/graph_screen_state.h"
#include "views/value_ticks.h"

namespace kelvaro::cli {

const char* const showUsage =
    "usage: kelvaro-cli show graphs [--phase \"Phase 1|2|3\"] [--voltage V|U]\n"
    "                               [--angle \"(I,V)\"|\"(I,U)\"] [--power Actif|Reactif]\n"
    "                               [--time YYYY-MM-DDTHH:MM:SS] FILE...\n";

namespace {

struct ShowOptions {
    std::optional<std::string> phase;
    std::optional<std::string> voltage;
    std::optional<std::string> angle;
    std::optional<std::string> power;
    std::optional<LocalTime> time;
    std::vector<std::string> files;
};

std::string oneOf(const std::string& option, const std::string& value,
                  const std::vector<std::string>& allowed) {
    for (const auto& entry : allowed) {
        if (value == entry) {
            return value;
        }
    }
    std::string list;
    for (const auto& entry : allowed) {
        list += (list.empty() ? "" : ", ") + entry;
    }
    throw std::invalid_argument(option + " takes one of " + list + ", not \"" + value + "\"");
}

ShowOptions parseOptions(const std::vector<std::string>& args) {
    if (args.empty() || args.front() != "graphs") {
        throw std::invalid_argument(args.empty() ? "no screen given"
                                                 : "no screen " + args.front() + " to show");
    }
    ShowOptions options;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    OptionWords words(rest);  // it keeps a reference: the words must outlive it
    while (!words.done()) {
        const std::string& word = words.take();
        if (word == "--phase") {
            options.phase = oneOf(word, words.valueOf(word), {"Phase 1", "Phase 2", "Phase 3"});
        } else if (word == "--voltage") {
            options.voltage = oneOf(word, words.valueOf(word), {"V", "U"});
        } else if (word == "--angle") {
            options.angle = oneOf(word, words.valueOf(word), {"(I,V)", "(I,U)"});
        } else if (word == "--power") {
            options.power = oneOf(word, words.valueOf(word), {"Actif", "Reactif"});
        } else if (word == "--time") {
            const std::string& value = words.valueOf(word);
            options.time = parseLocalTime(value);
            if (!options.time) {
                throw std::invalid_argument(
                    "--time takes a local time as YYYY-MM-DDTHH:MM:SS, not " + value);
            }
        } else if (word.size() > 1 && word.starts_with("--")) {
            throw std::invalid_argument("unknown option " + word);
        } else {
            options.files.push_back(word);
        }
    }
    if (options.files.empty()) {
        throw std::invalid_argument("no capture file given");
    }
    return options;
}

nlohmann::ordered_json chartJson(const GraphScreenState& state, const std::string& title,
                                 const std::string& key, std::size_t slot) {
    auto ticks = nlohmann::ordered_json::array();
    const ValueTicks values = valueTicks(static_cast<double>(state.minForGraph[slot]),
                                         static_cast<double>(state.maxForGraph[slot]));
    for (std::size_t i = 0; i < values.values.size(); ++i) {
        ticks.push_back({{"value", values.values[i]}, {"label", values.labels[i]}});
    }
    auto labels = nlohmann::ordered_json::array();
    for (std::size_t i : labelledPositions(state.dataToDisplay.size())) {
        labels.push_back(state.dataToDisplay[i].cpt);
    }
    auto points = nlohmann::ordered_json::array();
    for (const ChartRecord& record : state.dataToDisplay) {
        const ChartValue value = valueAt(record, key);
        points.push_back(
            {{"cpt", record.cpt}, {"value", value.number}, {"text", chartValueText(value)}});
    }
    return {{"title", title},
            {"key", key},
            {"min", state.minForGraph[slot]},
            {"max", state.maxForGraph[slot]},
            {"valueTicks", ticks},
            {"positionLabels", labels},
            {"points", points}};
}

// What the Graphs screen shows of its state, as the window composes it.
nlohmann::ordered_json graphsJson(const GraphScreenState& state, const Phases& phases) {
    const bool shown = GraphScreenState::chartsShown(phases);
    auto charts = nlohmann::ordered_json::object();
    if (shown) {
        charts["voltage"] = chartJson(state, state.voltageGraphTitle, state.voltageKey, 0);
        charts["current"] = chartJson(state, "Current", "current", 1);
        charts["angle"] = chartJson(state, state.angleGraphTitle, state.angleKey, 2);
        if (state.powerChartShown()) {
            charts["power"] = chartJson(state, "Power", state.powerKey, 3);
        }
    }
    return {
        {"mode", "Mode : " + modeName(phases, state.modeLetter)},
        {"selectedPhase", state.selectedPhase},
        {"chartsShown", shown},
        {"voltageChoices", shown && state.deltaChoicesShown()},
        {"angleChoices", shown && state.deltaChoicesShown()},
        {"powerChoices", shown && state.powerChartShown()},
        {"choices",
         {{"voltage", state.voltageMode}, {"angle", state.angleMode}, {"power", state.powerMode}}},
        {"charts", charts}};
}

}  // namespace

int runShow(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err, const Clock& clock) {
    ShowOptions options;
    std::vector<std::vector<std::uint8_t>> reads;
    try {
        options = parseOptions(args);
        for (const auto& name : options.files) {
            reads.push_back(readCapture(name, in));
        }
    } catch (const std::invalid_argument& e) {
        err << "kelvaro-cli show: " << e.what() << "\n" << showUsage;
        return 2;
    } catch (const std::exception& e) {
        err << "kelvaro-cli show: " << e.what() << "\n";
        return 2;
    }
    const FixedClock fixed(options.time.value_or(LocalTime{}));
    const Clock& pollClock = options.time ? static_cast<const Clock&>(fixed) : clock;
    Phases phases;
    TempoData trace;
    AcquisitionLoop loop(phases, trace, pollClock);
    const auto errors = pollCaptures(std::move(reads), loop);

    // As the window does: the first build, a tick that brings the wiring letter, then the
    // user's choices in this order, each followed by a build.
    GraphScreenState state;
    state.build(phases);
    state.refresh(phases);
    state.build(phases);
    if (options.phase) {
        state.choosePhase(phases, *options.phase);
        state.build(phases);
    }
    if (options.voltage) {
        state.chooseVoltage(phases, *options.voltage);
        state.build(phases);
    }
    if (options.angle) {
        state.chooseAngle(phases, *options.angle);
        state.build(phases);
    }
    if (options.power) {
        state.choosePower(*options.power);
        state.build(phases);
    }
    auto document = graphsJson(state, phases);
    document["errors"] = errors;
    out << document.dump(2) << "\n";
    return 0;
}

}  // namespace kelvaro::cli
