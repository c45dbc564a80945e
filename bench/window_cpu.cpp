// The whole window reading a port, one screen shown, for a while: prints the share of one core
// that the process used (user and system time from /proc/self/stat over wall time). Run it
// under a real display (Xvfb) with bench/window-cpu.sh, which starts the simulated device.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <cctype>
#include <iostream>
#include <stdexcept>
#include <string>

#include "app_environment.h"
#include "bodies/connection.h"
#include "config/app_config.h"
#include "my_home_page.h"
#include "run_journal.h"
#include "text/help_option.h"
#include "ui_style.h"
#include "views/connection_controller.h"

namespace {

constexpr const char* usage =
    "usage: kelvaro_window_cpu PORT SCREEN SECONDS [PERIOD [WARM-UP]]\n"
    "  SCREEN: connection, data, graphs, fresnel, debug or trends; PERIOD: the polling period in\n"
    "  seconds (1 by default); WARM-UP: the seconds before the measure starts (25 by default:\n"
    "  the screens' history of 21 readings is full, and what is measured is the steady state).\n"
    "  Prints the share of a core used, then the frames the trace journal kept, with the\n"
    "  first line of the first and of the last.\n";

// The CPU time this process has used, its threads that ended included, in seconds: the kernel's
// count of the time they ran, finer than the clock ticks of /proc/self/stat.
double processCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

kelvaro::BodyKind screenNamed(const std::string& name) {
    for (const auto& entry : kelvaro::drawerEntries) {
        std::string lower(entry.text);
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (lower.rfind(name, 0) == 0) {
            return entry.kind;
        }
    }
    throw std::invalid_argument("no screen " + name);
}

}  // namespace

int main(int argc, char** argv) {
    const bool argumentsFit = argc >= 4 && argc <= 6;
    if (kelvaro::asksForHelp({argv + 1, argv + argc}) || !argumentsFit) {
        (argumentsFit ? std::cout : std::cerr) << usage;
        return argumentsFit ? 0 : 2;
    }
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    kelvaro::LibSerialBackend backend;
    const kelvaro::SystemClock clock;
    auto& selected = kelvaro::SerialportSelected::instance();
    if (argc >= 5) {
        selected.periodSeconds = std::stoll(argv[4]);
    }
    const kelvaro::ui::AppEnvironment environment{selected, backend, clock,
                                                  kelvaro::dataDirectory(), kelvaro::configPath()};
    // The trace goes to a journal, as in the tool, in a folder of the run's.
    QTemporaryDir journals;
    auto& trace = kelvaro::TempoData::instance();
    kelvaro::ui::startRunJournal(trace, journals.path().toStdString(), clock.now());
    kelvaro::ui::MyHomePage page(environment);
    page.show();

    kelvaro::ConnectionController controller(selected, backend);
    controller.setConfigMap(kelvaro::configObject(kelvaro::readTextFile(environment.configFile)));
    controller.choosePort(argv[1]);
    controller.connectToPortCom();
    page.chooseEntry(screenNamed(argv[2]));

    const int seconds = std::stoi(argv[3]);
    double cpuAtStart = 0;
    QElapsedTimer wall;
    // Measured once start-up is over and the history is full, as a screen is seen for hours.
    const int warmUpSeconds = argc == 6 ? std::stoi(argv[5]) : 25;
    QTimer::singleShot(warmUpSeconds * 1000, [&] {
        cpuAtStart = processCpuSeconds();
        wall.start();
        QTimer::singleShot(seconds * 1000, [&] {
            const double cpuSeconds = processCpuSeconds() - cpuAtStart;
            const double share = 100.0 * cpuSeconds / (wall.elapsed() / 1000.0);
            std::cout << argv[2] << " screen: " << share << " % of a core over " << seconds
                      << " s (" << page.acquisition().framesStored() << " frames stored)\n";
            const auto lines = trace.lineCount();
            const auto firstLine = [&](std::uint64_t line) {
                const auto found = trace.lines(line, 1, kelvaro::TraceForm::raw);
                return found.empty() ? std::string() : found.front();
            };
            std::cout << "kept " << (trace.journal() ? trace.journal()->frames() : 0)
                      << " frames\nfirst " << firstLine(0) << "\nlast "
                      << firstLine(lines >= 4 ? lines - 4 : 0) << "\n";
            std::cout.flush();
            QCoreApplication::exit(0);  // quit() would ask the window, which asks the user
        });
    });
    const int code = app.exec();
    trace.endRun();
    return code;
}
