// The Trends screen on a month at the bench: feeds days of the simulator's frames, one a second
// of device time, through the window's acquisition (the poll, the history, the trace journal and
// the readings store, with voltage limits counting their events), then opens the Trends screen at
// 1280 x 720 and times 50 zooms and pans from the whole month down to 10 s, each a full redraw.
// Prints the figures and, as its last line:
//   trends: 30 days: redraw N ms (max of 50 zooms and pans), opens in N ms, RSS N MB,
//   store N MB (journal N MB)
// Run it on the offscreen platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "acquisition/acquisition_loop.h"
#include "bodies/trends_body.h"
#include "bodies/trends_view.h"
#include "classes/tempo_data.h"
#include "run_limits.h"
#include "simulation/frame_generator.h"
#include "store/run_readings.h"
#include "text/help_option.h"
#include "ui_style.h"

namespace {

constexpr long secondsADay = 86'400;
constexpr kelvaro::LocalTime runStart{2026, 12, 1, 9, 14, 0, 60};

// The simulated device: one frame waiting at each poll, its values wandering as a bench's do.
class SimulatedPort : public kelvaro::PollPort {
  public:
    void next() { waiting_ = device_.nextFrame(); }
    int inputWaiting() override { return static_cast<int>(waiting_.size()); }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override {
        const std::size_t count = std::min(into.size(), waiting_.size());
        std::copy_n(waiting_.begin(), count, into.begin());
        waiting_.erase(0, count);
        return count;
    }

  private:
    kelvaro::sim::FrameGenerator device_{kelvaro::sim::Wiring::star, 1000, 1};
    std::string waiting_;
};

long residentMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6)) / 1024;
        }
    }
    return 0;
}

double millisecondsOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct Run {
    kelvaro::Phases phases;
    kelvaro::TempoData trace;
    kelvaro::FixedClock clock{runStart};
    kelvaro::AcquisitionLoop loop{phases, trace, clock};
    SimulatedPort port;
    kelvaro::RunReadings readings;
    kelvaro::ui::RunLimits limits;
    long second = 0;

    explicit Run(const std::string& journal) : trace(journal, runStart) {
        readings.keepIn(kelvaro::readingsPathFor(journal));
        loop.setListener(&readings);
        kelvaro::QuantityLimits voltage{};
        voltage[0] = {207.0, 253.0};
        limits.setLimits(voltage, readings.store());
    }

    void feed(long seconds) {
        for (const long end = second + seconds; second < end; ++second) {
            clock.set(kelvaro::laterBy(runStart, second), second * 1000);
            port.next();
            loop.readingDataFromComPort(&port);
            if (second % 3600 == 0) {
                limits.catchUp(readings.store());  // the window does so every second
            }
        }
        limits.catchUp(readings.store());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (kelvaro::asksForHelp({argv + 1, argv + argc}) || argc > 2) {
        (argc > 2 ? std::cerr : std::cout)
            << "usage: kelvaro_trends [DAYS]\n"
               "  Feeds DAYS (30 unless given) of simulated frames, one a second, through the\n"
               "  window's acquisition, opens the Trends screen at 1280 x 720 and times its\n"
               "  redraws over 50 zooms and pans; prints the figures. The journal and the store\n"
               "  go to a temporary folder, removed at the end (about 700 MB for 30 days).\n"
               "  Run with QT_QPA_PLATFORM=offscreen; KELVARO_BENCH_MOVES=1 prints each move.\n";
        return argc > 2 ? 2 : 0;
    }
    const long days = argc == 2 ? std::stol(argv[1]) : 30;
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    QTemporaryDir folder;
    Run run(folder.filePath("run.ktrace").toStdString());
    QElapsedTimer timer;
    timer.start();
    run.feed(days * secondsADay);
    malloc_trim(0);
    std::printf("fed %ld days in %.0f s; %llu limit events so far\n", days,
                millisecondsOf(timer) / 1000, static_cast<unsigned long long>(run.limits.total()));

    // The screen as the window's body shows it at 1280 x 720, below the app bar.
    timer.start();
    kelvaro::ui::TrendsBody body(run.readings, run.limits);
    body.resize(1280, 664);
    body.show();
    body.repaint();
    QApplication::processEvents();
    const double opensMs = millisecondsOf(timer);

    kelvaro::ui::TrendsView& view = *body.view();
    const kelvaro::ReadingsStore& store = *run.readings.store();
    const std::int64_t whole = store.lastTime() + 1 - store.firstTime();
    std::mt19937 random(3);
    std::int64_t span = whole;
    std::int64_t from = store.firstTime();
    std::vector<double> redraws;
    std::vector<double> paints;
    std::vector<double> reads;
    for (int move = 0; move < 50; ++move) {
        // From the whole month down to 10 s and back again: zoom in by 3 to 8 around the
        // middle, or pan by up to a third, as a user would.
        if (span <= 10) {
            span = whole;
        } else if (move % 3 == 2) {
            from += std::uniform_int_distribution<std::int64_t>(-span / 3, span / 3)(random);
        } else {
            const std::int64_t next = std::max<std::int64_t>(10, span / (3 + move % 6));
            from += (span - next) / 2;
            span = next;
        }
        from = std::clamp(from, store.firstTime(), store.firstTime() + whole - span);
        timer.start();
        view.span().show(from, from + span);
        view.spanChanged();
        view.repaint();
        redraws.push_back(millisecondsOf(timer));
        paints.push_back(view.lastPaintMs());
        reads.push_back(view.lastReadMs());
        if (std::getenv("KELVARO_BENCH_MOVES") != nullptr) {
            std::printf("  span %lld s: redraw %.1f ms, store %.1f ms\n",
                        static_cast<long long>(span), redraws.back(), reads.back());
        }
    }
    const double redrawMax = *std::max_element(redraws.begin(), redraws.end());
    std::vector<double> sorted = redraws;
    std::sort(sorted.begin(), sorted.end());
    std::sort(reads.begin(), reads.end());
    std::printf(
        "50 zooms and pans of the charts (%dx%d): redraw median %.1f ms, max %.1f ms; "
        "of which reading the store: median %.1f ms, max %.1f ms\n",
        view.width(), view.height(), sorted[sorted.size() / 2], redrawMax, reads[reads.size() / 2],
        reads.back());

    // A refresh with the view following, as each second brings it.
    view.span().follow();
    timer.start();
    for (int i = 0; i < 20; ++i) {
        run.feed(1);
        body.setPaused(false);
        view.repaint();
    }
    std::printf("refresh with a new frame, following: %.1f ms\n", millisecondsOf(timer) / 20);

    const double storeMb = static_cast<double>(store.bytesOnDisk()) / 1e6;
    const double journalMb = static_cast<double>(run.trace.journal()->end()) / 1e6;
    std::printf(
        "trends: %ld days: redraw %.1f ms (max of 50 zooms and pans), opens in %.0f ms, "
        "RSS %ld MB, store %.0f MB (journal %.0f MB)\n",
        days, redrawMax, opensMs, residentMB(), storeMb, journalMb);
    return 0;
}
