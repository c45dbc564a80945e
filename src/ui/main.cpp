// The Kelvaro Tool: reads a three-phase Kelvaro over a serial port and shows what it measures.
#include <QApplication>

#include "app_environment.h"
#include "config/app_config.h"
#include "files/new_file.h"
#include "text/help_option.h"
#include "text/utf8_path.h"
#include "text/version_option.h"
#include "ui_style.h"
#include "window_run.h"

#include <iostream>
#include <optional>

namespace {

constexpr const char* usage =
    "usage: kelvaro-tool [--config FILE] [Qt options]\n"
    "       kelvaro-tool --version\n";

constexpr const char* help =
    "Opens the Kelvaro Tool window: choose the serial port of the device on the\n"
    "Connection screen and press \"Connect\".\n"
    "\n"
    "  --config FILE  the configuration file, which gives the line speed (\"config\" ->\n"
    "                 \"serialPort\" -> \"baudRate\"); by default ~/.config/Kelvaro/config.json\n"
    "                 when it exists, otherwise the one installed with the program\n"
    "                 (/usr/share/kelvaro-tool/assets/config.json, or assets/config.json\n"
    "                 beside the program in a build folder and on Windows)\n"
    "\n"
    "LIBSERIALPORT_PATH names another serial-port library, or the folder that holds it.\n"
    "The trace of each run is kept on disk as it comes; a trace that a crash\n"
    "left unsaved is offered as a CSV file at the next start.\n";

// The file of "--config FILE" or "--config=FILE"; nothing when it is not given.
std::optional<std::string> configOption(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].starts_with("--config=")) {
            return arguments[i].substr(9);
        }
        if (arguments[i] == "--config") {
            if (i + 1 == arguments.size()) {
                throw std::invalid_argument("--config needs a FILE");
            }
            return arguments[i + 1];
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    kelvaro::ignoreFileSizeSignal();  // a file size limit is then a failed write, said in words
    const auto arguments = kelvaro::argumentsOf(argc, argv);
    if (kelvaro::asksForHelp(arguments)) {
        std::cout << usage << "\n" << help;
        return 0;
    }
    if (kelvaro::asksForVersion(arguments)) {
        std::cout << kelvaro::versionLine("kelvaro-tool") << "\n";
        return 0;
    }
    std::optional<std::string> config;
    try {
        config = configOption(arguments);
    } catch (const std::invalid_argument& e) {
        std::cerr << "kelvaro-tool: " << e.what() << "\n" << usage;
        return 2;
    }
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    kelvaro::LibSerialBackend backend;
    const kelvaro::SystemClock clock;
    const kelvaro::ui::AppEnvironment environment{kelvaro::SerialportSelected::instance(), backend,
                                                  clock, kelvaro::dataDirectory(),
                                                  kelvaro::configPath(config.value_or(""))};
    return kelvaro::ui::runWindow(app, environment);
}
