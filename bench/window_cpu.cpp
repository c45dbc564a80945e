// The whole window reading a port, one screen shown, for a while: prints the share of one core
// that the process used (user and system time from /proc/self/stat over wall time). Run it
// under a real display (Xvfb) with bench/window-cpu.sh, which starts the simulated device.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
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
    "usage: kelvaro_window_cpu PORT SCREEN SECONDS [PERIOD]\n"
    "  SCREEN: connection, data, graphs, fresnel or debug; PERIOD: the polling period in\n"
    "  seconds (1 by default). Prints the share of a core used, then the frames the trace\n"
    "  journal kept, with the first line of the first and of the last.\n";

// utime + stime of this process, in clock ticks.
long long processTicks() {
    std::ifstream file("/proc/self/stat");
    const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long utime = 0;
    long long stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoll(field);
        } else if (i == 15) {
            stime = std::stoll(field);
        }
    }
    return utime + stime;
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
    const bool argumentsFit = argc == 4 || argc == 5;
    if (kelvaro::asksForHelp({argv + 1, argv + argc}) || !argumentsFit) {
        (argumentsFit ? std::cout : std::cerr) << usage;
        return argumentsFit ? 0 : 2;
    }
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    kelvaro::LibSerialBackend backend;
    const kelvaro::SystemClock clock;
    auto& selected = kelvaro::SerialportSelected::instance();
    if (argc == 5) {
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
    long long ticksAtStart = 0;
    QElapsedTimer wall;
    // Measured after two seconds, once start-up is over.
    QTimer::singleShot(2000, [&] {
        ticksAtStart = processTicks();
        wall.start();
        QTimer::singleShot(seconds * 1000, [&] {
            const double cpuSeconds =
                static_cast<double>(processTicks() - ticksAtStart) / sysconf(_SC_CLK_TCK);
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
