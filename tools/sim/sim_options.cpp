/*
 * Fills a SimOptions from the command line, starting from the defaults of that struct. Each word
 * is matched and its value checked as it is taken; rules between options are checked after the
 * last word, so their order does not matter. The first thing refused ends the parse with an
 * exception.
 */
#include "sim_options.h"

#include <stdexcept>

#include "simulation/wiring_name.h"
#include "text/option_words.h"
#include "text/whole_number.h"

namespace kelvaro::sim {

const char* const simUsage =
    "usage: kelvaro-sim [--mode star|delta|mono] [--period-ms MS] [--count N] [--seed S]\n"
    "                   [--pty [--link PATH] | --device PATH | --stdout] [--baud N]\n"
    "                   [--faults NAME[=RATE],...] [--log FILE] [--config FILE]\n"
    "       kelvaro-sim --version\n"
    "  --baud N is the pseudo-terminal's or device's speed; by default the one of the\n"
    "  configuration file (--config FILE, else ~/.config/Kelvaro/config.json when it\n"
    "  exists, else the one installed with the tools)\n"
    "  faults: garbage, high-byte, bad-number, cr, split, burst (rate per frame, 0 to 1)\n";

SimOptions parseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    // Needed because the output is the pseudo-terminal by default, so options.output cannot tell
    // whether one was asked for. The same choice given twice counts as two and is refused as well.
    int outputs = 0;
    OptionWords words(args);
    while (!words.done()) {
        const std::string& option = words.take();
        // Called only in the branches that need a value, so a switch such as --pty does not ask
        // for one.
        const auto value = [&]() -> const std::string& { return words.valueOf(option); };
        if (option == "--mode") {
            options.wiring = wiringNamed(option, value());
        } else if (option == "--period-ms") {
            options.periodMs = optionNumber<int>(option, value(), 1);
        } else if (option == "--count") {
            // 0 is accepted and is not the same as leaving --count out, which leaves the optional
            // empty.
            options.count = optionNumber<std::int64_t>(option, value(), 0);
        } else if (option == "--seed") {
            options.seed = optionNumber<std::uint64_t>(option, value(), 0);
        } else if (option == "--pty") {
            options.output = Output::pty;
            ++outputs;
        } else if (option == "--link") {
            options.link = value();
        } else if (option == "--device") {
            options.output = Output::device;
            options.device = value();
            ++outputs;
        } else if (option == "--stdout") {
            options.output = Output::standardOutput;
            ++outputs;
        } else if (option == "--baud") {
            options.baud = optionNumber<int>(option, value(), 1);
        } else if (option == "--faults") {
            options.faults = parseFaults(value());
        } else if (option == "--config") {
            options.configPath = value();
        } else if (option == "--log") {
            options.logPath = value();
        } else {
            // Words without dashes end here too: no bare arguments are taken.
            throw std::invalid_argument("unknown option " + option);
        }
    }
    if (outputs > 1) {
        throw std::invalid_argument("give one of --pty, --device and --stdout");
    }
    // --link alone passes, since the default output is the pseudo-terminal; with --stdout or
    // --device it is refused.
    if (!options.link.empty() && options.output != Output::pty) {
        throw std::invalid_argument("--link goes with --pty");
    }
    return options;
}

}  // namespace kelvaro::sim
