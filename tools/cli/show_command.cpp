/*
 * Prints as JSON what a screen of the tool would show for captured reads. runShow hands the data
 * and trends screens to their own commands; for graphs and fresnel it parses the options, runs the
 * capture files through the polls and gets the resulting phases. Those phases then drive the same
 * view code as the window, and the functions here only copy its state into a document. Parsing and
 * polling finish before anything is written to out, so an error there leaves standard output
 * empty.
 */
#include "show_command.h"

#include <iostream>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "capture_files.h"
#include "show_data.h"
#include "show_trends.h"
#include "text/option_words.h"
#include "time_option.h"
#include "views/data_phase.h"
#include "views/fresnel_diagram.h"
#include "views/graph_screen_state.h"
#include "views/value_ticks.h"

namespace kelvaro::cli {

// Printed by runShow below the message when the command line is refused. The same synopsis opens
// showHelp, and both must follow the options that the parsers take.
const char* const showUsage =
    "usage: kelvaro-cli show graphs [--phase \"Phase 1|2|3\"] [--voltage V|U]\n"
    "                               [--angle \"(I,V)\"|\"(I,U)\"] [--power Actif|Reactif]\n"
    "                               [--time YYYY-MM-DDTHH:MM:SS] FILE...\n"
    "       kelvaro-cli show fresnel [--voltage V|U] [--hide 1,2,3] [--time ...] FILE...\n"
    "       kelvaro-cli show trends --width N [--from TIME] [--to TIME]\n"
    "                               [--columns voltage_V,current_A,...]\n"
    "                               [--limit COLUMN=LOW:HIGH]... FILE\n"
    "       kelvaro-cli show data [--at TIME] FILE\n";

// Covers the four screens, though only the options of graphs and fresnel are parsed in this file;
// those of trends and data belong to runShowTrends and runShowData.
const char* const showHelp =
    "usage: kelvaro-cli show graphs [--phase \"Phase 1|2|3\"] [--voltage V|U]\n"
    "                               [--angle \"(I,V)\"|\"(I,U)\"] [--power Actif|Reactif]\n"
    "                               [--time YYYY-MM-DDTHH:MM:SS] FILE...\n"
    "       kelvaro-cli show fresnel [--voltage V|U] [--hide 1,2,3] [--time ...] FILE...\n"
    "       kelvaro-cli show trends --width N [--from TIME] [--to TIME]\n"
    "                               [--columns voltage_V,current_A,...]\n"
    "                               [--limit COLUMN=LOW:HIGH]... FILE\n"
    "       kelvaro-cli show data [--at TIME] FILE\n"
    "\n"
    "Runs the polls of captured reads (one FILE a poll, - for standard input) and prints, as\n"
    "JSON on standard output, what the Graphs or the Fresnel Diagram screen would show. A\n"
    "recording of the tool (a trace CSV, a readings CSV, JSON lines, a journal), given alone,\n"
    "is shown at its last reading, as the screens showed it live.\n"
    "\n"
    "  --phase P     the phase charted (\"Phase 1\" by default)\n"
    "  --voltage V   the voltage shown: V (phase) or U (line to line, delta wiring only)\n"
    "  --angle A     the angle charted: \"(I,V)\" or \"(I,U)\" (delta wiring only)\n"
    "  --power P     the power charted: Actif or Reactif\n"
    "  --hide L      the phases the diagram hides, as 1,2,3\n"
    "  --time T      the local time the polls are stamped with, instead of the clock's\n"
    "\n"
    "show trends reads a recording (a readings CSV, the file of \"Record…\" and record "
    "--readings,\n"
    "or a trace CSV, JSON lines or a journal) and prints what the Trends screen draws of a\n"
    "span: each phase's and the sum's values split into N columns of equal time (min, mean,\n"
    "max and count of each; null where none fell), and the\n"
    "time axis's ticks.\n"
    "\n"
    "  --width N     the columns of the chart (1 to 100000)\n"
    "  --from TIME   the span's start, ISO 8601 with or without an offset (local time without);\n"
    "                the first reading's time by default; a local time that a change of the\n"
    "                clock skips or repeats is refused: give its offset\n"
    "  --to TIME     the span's end, excluded; a second after the last reading by default\n"
    "  --columns C   the readings CSV's columns to reduce, separated by commas; all by default\n"
    "  --limit L     limits of a column, as voltage_V=207:253 (either bound may be left out):\n"
    "                each excursion of a phase beyond them is listed in \"events\" (the newest\n"
    "                10000 of the whole file; \"eventsCounted\" counts them all)\n"
    "\n"
    "show data reads a recording (a trace CSV, a readings CSV, the JSON lines of record --jsonl\n"
    "or a run's journal) and prints the reading at or before TIME (the last by default; of\n"
    "several with that time, the last in the file), each value named as in the readings CSV:\n"
    "{\"time\", \"wiring\", \"phase1\", \"phase2\", \"phase3\", \"sum\"}, null for what the "
    "device\n"
    "does not measure. Lines that cannot be read are counted on standard error; a file without\n"
    "a frame is an error.\n"
    "\n"
    "  --at TIME     ISO 8601, with or without an offset (local time without); a local time\n"
    "                that a change of the clock skips or repeats is refused: give its offset\n"
    "\n"
    "Example:\n"
    "  kelvaro-cli show fresnel --hide 3 samples/delta-frame-cut-next.txt\n"
    "  kelvaro-cli show trends --width 1280 --columns voltage_V kelvaroReadings.csv\n";

namespace {

// The choices for graphs and fresnel only. An unset optional means that the user chose nothing, so
// the screen's own default stands. phase, angle and power are filled for graphs alone and hidden
// for fresnel alone, since parseOptions refuses them elsewhere.
struct ShowOptions {
    std::string screen;
    std::optional<std::string> phase;
    std::optional<std::string> voltage;
    std::optional<std::string> angle;
    std::optional<std::string> power;
    std::vector<std::string> hidden;  // "1", "2", "3"
    std::optional<LocalTime> time;
    std::vector<std::string> files;
};

// Returns the value unchanged if it is in the list, compared exactly and with case. Otherwise the
// message lists the choices in the order given: --voltage v yields `--voltage takes one of V, U,
// not "v"`.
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

// The screen has to be the first word, because it decides which options are accepted after it. The
// emptiness test comes before front(), which must not be called on an empty vector.
ShowOptions parseOptions(const std::vector<std::string>& args) {
    if (args.empty() || (args.front() != "graphs" && args.front() != "fresnel")) {
        throw std::invalid_argument(args.empty() ? "no screen given"
                                                 : "no screen " + args.front() + " to show");
    }
    ShowOptions options;
    options.screen = args.front();
    const bool graphs = options.screen == "graphs";
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    OptionWords words(rest);  // it keeps a reference: the words must outlive it
    while (!words.done()) {
        const std::string& word = words.take();
        if (word == "--hide" && !graphs) {
            std::string list = words.valueOf(word);
            // Cuts the list at its commas; without a further comma, min turns npos into the list's
            // length. For "1,3" the items are "1" from 0 and "3" from 2, then start becomes 4,
            // past the length of 3, and the loop ends. The <= lets an empty item through to oneOf,
            // which refuses it, so "" and "1," are errors.
            for (std::size_t start = 0; start <= list.size();) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                options.hidden.push_back(
                    oneOf(word, list.substr(start, comma - start), {"1", "2", "3"}));
                start = comma + 1;
            }
        } else if (word == "--phase" && graphs) {
            options.phase = oneOf(word, words.valueOf(word), {"Phase 1", "Phase 2", "Phase 3"});
        } else if (word == "--voltage") {
            options.voltage = oneOf(word, words.valueOf(word), {"V", "U"});
        } else if (word == "--angle" && graphs) {
            options.angle = oneOf(word, words.valueOf(word), {"(I,V)", "(I,U)"});
        } else if (word == "--power" && graphs) {
            options.power = oneOf(word, words.valueOf(word), {"Actif", "Reactif"});
        } else if (word == "--time") {
            const std::string& value = words.valueOf(word);
            // Left unset when the option is absent, and the polls are then stamped from the clock.
            options.time = parseLocalTime(value);
            if (!options.time) {
                throw std::invalid_argument(
                    "--time takes a local time as YYYY-MM-DDTHH:MM:SS, not " + value);
            }
        } else if (word.size() > 1 && word.starts_with("--")) {
            // An option of the other screen also ends here, because its branch tests the screen
            // too: fresnel with --phase is told that the option is unknown.
            throw std::invalid_argument("unknown option " + word);
        } else {
            // A lone "-" arrives here as well and stands for standard input. Files keep the order
            // of the command line, which is the order of the polls.
            options.files.push_back(word);
        }
    }
    if (options.files.empty()) {
        throw std::invalid_argument("no capture file given");
    }
    return options;
}

// Builds the JSON of one chart. The slot picks the chart's range in minForGraph and maxForGraph
// and has to agree with the key: graphsJson uses 0 for voltage, 1 for current, 2 for angle and 3
// for power. The state must have been built, since the range and the points are read from it as
// they stand.
nlohmann::ordered_json chartJson(const GraphScreenState& state, const std::string& title,
                                 const std::string& key, std::size_t slot) {
    auto ticks = nlohmann::ordered_json::array();
    const ValueTicks values = valueTicks(static_cast<double>(state.minForGraph[slot]),
                                         static_cast<double>(state.maxForGraph[slot]));
    for (std::size_t i = 0; i < values.values.size(); ++i) {
        ticks.push_back({{"value", values.values[i]}, {"label", values.labels[i]}});
    }
    auto labels = nlohmann::ordered_json::array();
    // Yields indexes into dataToDisplay, not labels; the text shown at each is the cpt of that
    // record.
    for (std::size_t i : labelledPositions(state.dataToDisplay.size())) {
        labels.push_back(state.dataToDisplay[i].cpt);
    }
    auto points = nlohmann::ordered_json::array();
    for (const ChartRecord& record : state.dataToDisplay) {
        const ChartValue value = valueAt(record, key);
        // The number and its text are both given, so that a reader can compute with the one and
        // compare the other with the screen.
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
    // When the charts are not shown, "charts" stays an empty object and the three choice flags
    // below are false, whatever the state holds. A reader can thus rely on the keys being present.
    const bool shown = GraphScreenState::chartsShown(phases);
    auto charts = nlohmann::ordered_json::object();
    if (shown) {
        charts["voltage"] = chartJson(state, state.voltageGraphTitle, state.voltageKey, 0);
        charts["current"] = chartJson(state, "Current", "current", 1);
        charts["angle"] = chartJson(state, state.angleGraphTitle, state.angleKey, 2);
        // The "power" key is left out altogether when this chart is not shown, and "powerChoices"
        // is false by the same test.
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

nlohmann::ordered_json pointJson(CanvasPoint p) {
    return nlohmann::ordered_json::array({p.x, p.y});
}

// What the Fresnel Diagram screen shows after a tick, with the voltage reference and the show
// flags given.
nlohmann::ordered_json fresnelJson(const Phases& phases, const std::string& voltageMode,
                                   const FresnelShowFlags& flags) {
    // Phase 1 stands for all the phases in telling whether a frame has been read. The test guards
    // back(), which must not be called on an empty vector; without data the letter is empty, and
    // the legend and check boxes stay empty arrays.
    const bool data = !phases.phase1.empty();
    const std::string modeLetter = data ? phases.phase1.back().mode : "";
    auto legend = nlohmann::ordered_json::array();
    auto boxes = nlohmann::ordered_json::array();
    if (data) {
        for (const auto& line : fresnelLegendLines(phases, voltageMode)) {
            legend.push_back(line);
        }
        const bool shown[] = {flags.showPhase1, flags.showPhase2, flags.showPhase3};
        // Phases are numbered from 1 in the texts, while the array of flags starts at 0.
        for (int phase = 1; phase <= 3; ++phase) {
            boxes.push_back({{"text", checkBoxRowText(voltageMode, std::to_string(phase))},
                             {"checked", shown[phase - 1]}});
        }
    }
    auto phasors = nlohmann::ordered_json::array();
    // The flags are passed on to fresnelPhasors, so hiding is decided there; the check boxes above
    // list the three phases even when one is hidden.
    for (const Phasor& phasor : fresnelPhasors(phases, voltageMode, flags)) {
        // A phasor without a label corner gets null, which is what a default-constructed JSON
        // value is, so each entry has the same five keys.
        phasors.push_back({{"label", phasor.label},
                           {"colour", colourText(phasor.colour)},
                           {"start", pointJson(phasor.start)},
                           {"end", pointJson(phasor.end)},
                           {"labelCorner", phasor.labelCorner ? pointJson(*phasor.labelCorner)
                                                              : nlohmann::ordered_json()}});
    }
    return {{"mode", "Mode : " + modeName(phases, modeLetter)},
            {"accordingToShown", data && modeLetter == "D"},
            {"voltageMode", voltageMode},
            {"legend", legend},
            {"checkBoxes", boxes},
            {"phasors", phasors}};
}

nlohmann::ordered_json showGraphs(const ShowOptions& options, const Phases& phases) {
    // As the window does: the first build, a tick that brings the wiring letter, then the
    // user's choices in this order, each followed by a build.
    GraphScreenState state;
    state.build(phases);
    state.refresh(phases);
    state.build(phases);
    // A choice that was not given is skipped and adds no build, so the state keeps its default for
    // it. With --voltage U and --power Actif, for example, the state is built four times: twice
    // above and once after each choice.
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
        state.choosePower(phases, *options.power);
        state.build(phases);
    }
    return graphsJson(state, phases);
}

nlohmann::ordered_json showFresnel(const ShowOptions& options, const Phases& phases) {
    FresnelShowFlags flags;
    for (const auto& label : options.hidden) {
        // toggle flips a flag, so a phase is toggled only while it is still shown. Without the
        // test, --hide 1,1 would hide phase 1 and then show it again.
        if ((label == "1" && flags.showPhase1) || (label == "2" && flags.showPhase2) ||
            (label == "3" && flags.showPhase3)) {
            flags.toggle(label);
        }
    }
    // The default has to be supplied here, because this screen has no state object that would hold
    // one.
    return fresnelJson(phases, options.voltage.value_or("V"), flags);
}

}  // namespace

// Returns 0 once the document is written and 2 when the options or the files cannot be used.
// Errors met within the polls do not change the code; they are listed in the document.
int runShow(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err, const Clock& clock) {
    // These two screens are taken out before parseOptions, which would refuse their names. They
    // get the words after the screen's name, and neither the input stream nor the clock.
    if (!args.empty() && args.front() == "data") {
        return runShowData({args.begin() + 1, args.end()}, out, err);
    }
    if (!args.empty() && args.front() == "trends") {
        return runShowTrends({args.begin() + 1, args.end()}, out, err);
    }
    ShowOptions options;
    CapturedPolls polls;
    try {
        options = parseOptions(args);
        polls = pollCaptureFiles(options.files, in, options.time, clock);
    } catch (const std::invalid_argument& e) {
        // Only a std::invalid_argument brings the usage with it. Its handler must stay ahead of
        // the one for std::exception, its base class, which would otherwise catch it and drop the
        // usage.
        err << "kelvaro-cli show: " << e.what() << "\n" << showUsage;
        return 2;
    } catch (const std::exception& e) {
        err << "kelvaro-cli show: " << e.what() << "\n";
        return 2;
    }
    if (!polls.unreadable.empty()) {
        // A notice and not a failure: the document is still made from what could be read. It goes
        // to err so that out carries nothing but JSON.
        err << "kelvaro-cli show: " << polls.unreadable << "\n";
    }
    auto document = options.screen == "graphs" ? showGraphs(options, polls.phases)
                                               : showFresnel(options, polls.phases);
    // Added after the screen's own keys and so printed last, since ordered_json keeps the order of
    // insertion.
    document["errors"] = polls.errors;
    out << document.dump(2) << "\n";
    return 0;
}

}  // namespace kelvaro::cli
