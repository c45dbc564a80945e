// One refresh of the Graphs screen with a full history (21 records in each list): the state,
// the four charts set anew and painted. Prints milliseconds per refresh; run it on the
// offscreen platform (QT_QPA_PLATFORM=offscreen) or on a display.
#include <QApplication>
#include <QElapsedTimer>

#include <iostream>
#include <string>

#include "acquisition/frame_parser.h"
#include "bodies/graph_body.h"
#include "text/help_option.h"
#include "ui_style.h"

namespace {

// A star frame whose values move with n, so that every refresh draws new points.
std::string frame(int n) {
    const auto line = [n](char letter, int voltage) {
        return std::string(1, letter) + ",S," + std::to_string(voltage + n % 7) + "," +
               std::to_string(50 + n % 5) + "," + std::to_string(-15 + n % 3) + "," +
               std::to_string(1150 + n % 11) + ",-300,1140,-310,987,-78,60\n";
    };
    return line('A', 2301) + line('B', 2298) + line('C', 2305) + line('T', 2301);
}

void store(kelvaro::Phases& history, const std::string& text) {
    kelvaro::saveThreePhasesData(history, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (kelvaro::asksForHelp({argv + 1, argv + argc})) {
        std::cout << "usage: kelvaro_graph_refresh [REFRESHES]\n";
        return 0;
    }
    const int refreshes = argc > 1 ? std::stoi(argv[1]) : 500;
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    kelvaro::Phases history;
    for (int n = 0; n < 21; ++n) {
        store(history, frame(n));
    }
    kelvaro::ui::Graphbody screen(history);
    screen.resize(1280, 664);
    screen.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 nanoseconds = 0;
    for (int n = 21; n < 21 + refreshes; ++n) {
        store(history, frame(n));  // the acquisition, not measured
        clock.start();
        screen.tick();
        // The charts lay out and paint in events of their own: all of them belong to the refresh.
        QApplication::processEvents();
        QApplication::processEvents();
        nanoseconds += clock.nsecsElapsed();
    }
    std::cout << "graphs refresh, full history: " << nanoseconds / 1e6 / refreshes
              << " ms per refresh (" << refreshes << " refreshes)\n";
    return 0;
}
