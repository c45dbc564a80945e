// One refresh of the Debug screen that appends one frame to a view already holding a trace of
// one minute and of one day (86,400 frames). Prints milliseconds per refresh for both, and the
// process's memory next to the size of the trace text. Run it on the offscreen platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <fstream>
#include <iostream>
#include <string>

#include "acquisition/trace.h"
#include "bodies/debug_body.h"
#include "text/help_option.h"
#include "ui_style.h"

namespace {

const std::string starFrame =
    "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
    "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
    "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
    "T,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n";

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Milliseconds per refresh that appends one frame, over `refreshes` refreshes.
double refreshMs(int frames, int refreshes, bool reportMemory) {
    std::vector<std::uint8_t> trameBuffer(starFrame.begin(), starFrame.end());
    kelvaro::TempoData trace;
    const kelvaro::FixedClock clock(kelvaro::LocalTime{2024, 5, 2, 14, 3, 7});
    kelvaro::TraceStamp stamp;
    const auto addFrame = [&](int second) {
        kelvaro::LocalTime t{2024, 5, 2, (second / 3600) % 24, (second / 60) % 60, second % 60};
        kelvaro::saveDataIntoTempoClass(trace, trameBuffer, stamp.at(t));
    };
    const long before = residentKiB();
    for (int i = 0; i < frames; ++i) {
        addFrame(i);
    }
    kelvaro::ui::DebugBody screen(trameBuffer, trace, clock);
    screen.resize(1280, 664);
    screen.show();
    screen.tick();  // the whole trace, once
    QApplication::processEvents();
    if (reportMemory) {
        std::cout << "  trace text " << trace.timestampedText.size() / 1024 << " KiB, process grew "
                  << residentKiB() - before << " KiB with the view holding it\n";
    }
    QElapsedTimer timer;
    qint64 nanoseconds = 0;
    for (int i = 0; i < refreshes; ++i) {
        addFrame(frames + i);  // the acquisition, not measured
        timer.start();
        screen.tick();
        QApplication::processEvents();
        nanoseconds += timer.nsecsElapsed();
    }
    return static_cast<double>(nanoseconds) / 1e6 / refreshes;
}

}  // namespace

int main(int argc, char** argv) {
    if (kelvaro::asksForHelp({argv + 1, argv + argc})) {
        std::cout << "usage: kelvaro_debug_refresh\n";
        return 0;
    }
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    const double minute = refreshMs(60, 200, false);
    std::cout << "debug refresh, 1-minute trace: " << minute << " ms\n";
    const double day = refreshMs(86'400, 200, true);
    std::cout << "debug refresh, 24-hour trace: " << day << " ms (" << day / minute
              << " times the 1-minute one)\n";
    return 0;
}
