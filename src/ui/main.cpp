// The Kelvaro Tool: reads a three-phase Kelvaro over a serial port and shows what it measures.
#include <QApplication>

#include "app_environment.h"
#include "config/app_config.h"
#include "text/help_option.h"
#include "text/version_option.h"
#include "ui_style.h"
#include "window_run.h"

#include <iostream>

int main(int argc, char** argv) {
    if (kelvaro::asksForHelp({argv + 1, argv + argc})) {
        std::cout << "usage: kelvaro-tool [Qt options]\n"
                     "       kelvaro-tool --version\n"
                     "Opens the Kelvaro Tool window: choose the serial port of the device on the\n"
                     "Connection screen and press \"Connect\". The line speed comes from\n"
                     "assets/config.json beside the program; LIBSERIALPORT_PATH names another\n"
                     "serial-port library.\n"
                     "The trace of each run is kept on disk as it comes; a trace that a crash\n"
                     "left unsaved is offered as a CSV file at the next start.\n";
        return 0;
    }
    if (kelvaro::asksForVersion({argv + 1, argv + argc})) {
        std::cout << kelvaro::versionLine("kelvaro-tool") << "\n";
        return 0;
    }
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    kelvaro::LibSerialBackend backend;
    const kelvaro::SystemClock clock;
    const kelvaro::ui::AppEnvironment environment{kelvaro::SerialportSelected::instance(), backend,
                                                  clock, kelvaro::programDirectory()};
    return kelvaro::ui::runWindow(app, environment);
}
