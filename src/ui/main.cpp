// The Kelvaro Tool: reads a three-phase Kelvaro over a serial port and shows what it measures.
#include <QApplication>

#include "app_environment.h"
#include "config/app_config.h"
#include "files/new_file.h"
#include "my_home_page.h"
#include "simulated_start.h"
#include "simulation/simulated_backend.h"
#include "simulation/wiring_name.h"
#include "text/help_option.h"
#include "text/utf8_path.h"
#include "text/version_option.h"
#include "ui_style.h"
#include "window_run.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: kelvaro-tool [--config FILE] [--simulated [star|delta|mono]] [Qt options]\n"
    "                    [RECORDING]\n"
    "       kelvaro-tool --version\n";

// The star default named here is set in simulatedOption, so the two must change together.
constexpr const char* help =
    "Opens the Kelvaro Tool window: choose the serial port of the device on the\n"
    "Connection screen and press \"Connect\".\n"
    "\n"
    "  --config FILE  the configuration file, which gives the line speed (\"config\" ->\n"
    "                 \"serialPort\" -> \"baudRate\"); by default ~/.config/Kelvaro/config.json\n"
    "                 when it exists, otherwise the one installed with the program\n"
    "                 (/usr/share/kelvaro-tool/assets/config.json, or assets/config.json\n"
    "                 beside the program in a build folder and on Windows)\n"
    "  --simulated [star|delta|mono]\n"
    "                 reads a device simulated inside the program, in that wiring (star by\n"
    "                 default), on its one port \"Simulated Kelvaro (WIRING)\", to see the\n"
    "                 tool working with no device at hand; the settings are left as they were\n"
    "  RECORDING      a recording to open at once: a trace CSV, a readings CSV, the JSON\n"
    "                 lines of kelvaro-cli record, or a run's journal; the device is read\n"
    "                 on underneath, and Esc goes back to it\n"
    "\n"
    "LIBSERIALPORT_PATH names another serial-port library, or the folder that holds it.\n"
    "The trace of each run is kept on disk as it comes; a trace that a crash\n"
    "left unsaved is offered as a CSV file at the next start.\n";

// The file of "--config FILE" or "--config=FILE"; nothing when it is not given.
std::optional<std::string> configOption(const std::vector<std::string>& arguments) {
    // The first one given wins. "--config=a.json" drops the 9 characters of the prefix and leaves
    // "a.json"; "--config=" leaves an empty text, which runOn passes on just as it does when the
    // option is absent.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].starts_with("--config=")) {
            return arguments[i].substr(9);
        }
        if (arguments[i] == "--config") {
            // As the last word it has no value to take; main catches this, prints the usage and
            // returns 2.
            if (i + 1 == arguments.size()) {
                throw std::invalid_argument("--config needs a FILE");
            }
            return arguments[i + 1];
        }
    }
    return std::nullopt;
}

// The wiring of "--simulated [WIRING]" or "--simulated=WIRING"; nothing when it is not given.
std::optional<kelvaro::sim::Wiring> simulatedOption(const std::vector<std::string>& arguments) {
    std::optional<std::string> wiring;
    // Stops at the first one found, so a later "--simulated" has no effect on the wiring.
    for (std::size_t i = 0; i < arguments.size() && !wiring; ++i) {
        if (arguments[i].starts_with("--simulated=")) {
            wiring = arguments[i].substr(12);
        } else if (arguments[i] == "--simulated") {
            // The next word counts as the wiring unless it starts with "-": "--simulated delta
            // run.csv" gives delta, while "--simulated --config c.json" gives star.
            // recordingArgument repeats this test to skip the same word, so a change here must be
            // made there too.
            const bool named = i + 1 < arguments.size() && !arguments[i + 1].starts_with("-");
            wiring = named ? arguments[i + 1] : "star";
        }
    }
    if (!wiring) {
        return std::nullopt;
    }
    return kelvaro::sim::wiringNamed("--simulated", *wiring);
}

// The recording named on the command line, once Qt has taken its own options: the one word that
// is no option and no option's value.
std::optional<std::string> recordingArgument(const QStringList& arguments) {
    std::optional<std::string> recording;
    // Word 0 is the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == "--config") {
            // Steps over the option's value, which would otherwise be taken for the recording: in
            // "--config c.json run.csv" only "run.csv" is left. The "--config=c.json" form is a
            // single word starting with "-" and needs no skip.
            ++i;
        } else if (word == "--simulated") {
            const bool named = i + 1 < arguments.size() && !arguments[i + 1].startsWith("-");
            i += named ? 1 : 0;
        } else if (!word.startsWith("-")) {
            // A second plain word is refused rather than silently replacing the first.
            if (recording) {
                throw std::invalid_argument("one recording at a time, not \"" + *recording +
                                            "\" and \"" + word.toStdString() + "\"");
            }
            recording = word.toStdString();
        }
    }
    return recording;
}

// The window on the serial layer given, with the clock of the machine.
int runOn(QApplication& app, kelvaro::SerialBackend& backend, const kelvaro::Clock& clock,
          const std::optional<std::string>& config,
          const std::function<void(kelvaro::ui::MyHomePage&)>& started,
          kelvaro::ui::SettingsWritten settingsWritten,
          const std::optional<std::filesystem::path>& recording) {
    // The backend and the clock are locals of main, so they outlive the window's whole run in this
    // call.
    const kelvaro::ui::AppEnvironment environment{kelvaro::SerialportSelected::instance(), backend,
                                                  clock, kelvaro::dataDirectory(),
                                                  kelvaro::configPath(config.value_or(""))};
    return kelvaro::ui::runWindow(app, environment, started, settingsWritten, recording);
}

}  // namespace

int main(int argc, char** argv) {
    kelvaro::ignoreFileSizeSignal();  // a file size limit is then a failed write, said in words
    const auto arguments = kelvaro::argumentsOf(argc, argv);
    // Help and version are answered before the QApplication exists, so they work in a terminal
    // with no display. Help wins when both are asked for.
    if (kelvaro::asksForHelp(arguments)) {
        std::cout << usage << "\n" << help;
        return 0;
    }
    if (kelvaro::asksForVersion(arguments)) {
        std::cout << kelvaro::versionLine("kelvaro-tool") << "\n";
        return 0;
    }
    std::optional<std::string> config;
    std::optional<kelvaro::sim::Wiring> simulated;
    // Also ahead of the QApplication: a wrong option ends with the usage and exit code 2 even
    // where no window could open.
    try {
        config = configOption(arguments);
        simulated = simulatedOption(arguments);
    } catch (const std::invalid_argument& e) {
        std::cerr << "kelvaro-tool: " << e.what() << "\n" << usage;
        return 2;
    }
    // Qt takes its own options and their values out of argc and argv here, which is why the
    // recording is looked for only afterwards and in Qt's list. In "-platform offscreen run.csv"
    // the word "offscreen" would otherwise pass for a recording.
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    std::optional<std::filesystem::path> recording;
    try {
        if (const auto file = recordingArgument(QCoreApplication::arguments())) {
            recording = kelvaro::pathFromUtf8(*file);
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << "kelvaro-tool: " << e.what() << "\n" << usage;
        return 2;
    }
    // Declared before the simulated backend that is built on it, so it is destroyed after it.
    const kelvaro::SystemClock clock;
    // The simulated run differs in three ways: its own backend, connectToSimulated as the start
    // step, and no settings written, which keeps the promise made in the help.
    if (simulated) {
        kelvaro::sim::SimulatedBackend backend(*simulated, clock);
        return runOn(app, backend, clock, config, kelvaro::ui::connectToSimulated,
                     kelvaro::ui::SettingsWritten::no, recording);
    }
    // Constructed only on this path, so a simulated run never creates the real serial backend. The
    // start step passed below is an empty function, which throws if called without a check.
    kelvaro::LibSerialBackend backend;
    return runOn(app, backend, clock, config, {}, kelvaro::ui::SettingsWritten::yes, recording);
}
