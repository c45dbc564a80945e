// A month at the bench in a minute: feeds days of frames, one a second of device time, through
// the window's acquisition (the poll, the history, the trace journal, the readings store) with the
// Data and Graphs screens showing and refreshed each hour of device time, and no waiting. (The
// window shows one screen at a time: the figure "Data" holds both, so that a chart that grew would
// show.) After 1, 7 and 30 days it prints the process's memory on the Data screen and with the
// Debug screen opened on the whole trace, how long the Debug screen takes to open and to refresh
// with a new frame, and, at 7 days, the time and memory of a CSV export. First it checks, on one
// day of frames, that the CSV file is byte for byte the text that the trace kept in memory gives.
// Run it on the offscreen platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "acquisition/acquisition_loop.h"
#include "bodies/data_body.h"
#include "bodies/debug_body.h"
#include "bodies/graph_body.h"
#include "classes/tempo_data.h"
#include "store/run_readings.h"
#include "text/help_option.h"
#include "trace_export.h"
#include "ui_style.h"

namespace {

constexpr int secondsADay = 86'400;
constexpr kelvaro::LocalTime runStart{2026, 12, 1, 9, 14, 0, 60};

// The device: one frame waiting at each poll, its values moving with the seconds.
class FramePort : public kelvaro::PollPort {
  public:
    void send(long second) {
        char text[320];
        const int v = 2290 + static_cast<int>(second % 23);
        const int i = 40 + static_cast<int>(second % 17);
        const int n =
            std::snprintf(text, sizeof text,
                          "A,S,%d,%d,-15,1150,-300,1140,-310,%ld,-78,10\n"
                          "B,S,%d,%d,-20,1050,-380,1045,-385,%ld,-80,10\n"
                          "C,S,%d,%d,-18,1100,-350,1090,-355,%ld,-79,10\n"
                          "T,S,%d,%d,-18,3300,-1030,3275,-1050,%ld,-237,10\n",
                          v, i, 987 + second / 3600, v + 3, i + 2, 950 + second / 3600, v - 2,
                          i + 1, 970 + second / 3600, v, 3 * i, 2907 + second / 1200);
        waiting_.assign(text, static_cast<std::size_t>(n));
    }
    int inputWaiting() override { return static_cast<int>(waiting_.size()); }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override {
        const std::size_t count = std::min(into.size(), waiting_.size());
        std::copy_n(waiting_.begin(), count, into.begin());
        waiting_.erase(0, count);
        return count;
    }

  private:
    std::string waiting_;
};

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::string(field).size()));
        }
    }
    return 0;
}

long residentMB() {
    return statusKiB("VmRSS:") / 1024;
}

// The window's acquisition and its Data screen, fed a second of device time per poll.
struct Bench {
    kelvaro::Phases phases;
    kelvaro::TempoData trace;
    kelvaro::FixedClock clock{runStart};
    kelvaro::AcquisitionLoop loop{phases, trace, clock};
    FramePort port;
    long second = 0;
    kelvaro::TraceSink* alsoTo = nullptr;

    // The run's readings store, fed as the window feeds it.
    kelvaro::RunReadings readings;

    explicit Bench(const std::string& journal) : trace(journal, runStart) {
        readings.keepIn(kelvaro::readingsPathFor(journal));
        loop.setListener(&readings);
    }

    // The screens refreshed each hour of device time.
    kelvaro::ui::DataBody* data = nullptr;
    kelvaro::ui::Graphbody* graphs = nullptr;

    void feed(long seconds) {
        for (long end = second + seconds; second < end; ++second) {
            clock.set(kelvaro::laterBy(runStart, second), second * 1000);
            port.send(second);
            loop.readingDataFromComPort(&port);
            if (alsoTo != nullptr) {
                saveDataIntoTempoClass(*alsoTo, loop.trameBuffer(), clock.now());
            }
            if (data != nullptr && second % 3600 == 0) {
                data->tick();
                graphs->tick();
                QApplication::processEvents();
            }
        }
    }
};

std::string readAll(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The CSV file of a day's journal against the text the trace kept in memory until now.
bool oneDayCsvIsTheInMemoryText(const QTemporaryDir& folder) {
    Bench day(folder.filePath("day.ktrace").toStdString());
    kelvaro::TraceText inMemory;
    day.alsoTo = &inMemory;
    day.feed(secondsADay);
    std::atomic<std::uint64_t> done = 0;
    const std::atomic<bool> cancel = false;
    const auto outcome = kelvaro::ui::exportTrace(
        folder.filePath("downloads"), day.clock.now(),
        kelvaro::ui::journalContent(day.trace.journal()->path(), day.trace.journal()->end(), &done,
                                    &cancel));
    const bool same = outcome.saved && readAll(outcome.path) == inMemory.timestampedText &&
                      day.trace.rawText() == inMemory.rawText;
    QFile::remove(outcome.path);
    return same;
}

struct DebugFigures {
    long residentMB;
    double opensMs;
    double refreshMs;
};

// Opens the Debug screen on the whole trace, as the drawer does, and refreshes it with new frames.
DebugFigures openDebug(Bench& bench) {
    QElapsedTimer timer;
    timer.start();
    auto debug = std::make_unique<kelvaro::ui::DebugBody>(bench.trace, bench.clock);
    debug->resize(1280, 664);
    debug->show();
    debug->repaint();
    QApplication::processEvents();
    const double opensMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const long resident = residentMB();
    constexpr int refreshes = 200;
    qint64 nanoseconds = 0;
    for (int i = 0; i < refreshes; ++i) {
        bench.feed(1);
        timer.start();
        debug->tick();
        debug->traceView()->viewport()->repaint();
        nanoseconds += timer.nsecsElapsed();
    }
    return {resident, opensMs, static_cast<double>(nanoseconds) / 1e6 / refreshes};
}

void exportSevenDays(Bench& bench, const QTemporaryDir& folder) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long before = residentMB();
    std::atomic<std::uint64_t> done = 0;
    const std::atomic<bool> cancel = false;
    QElapsedTimer timer;
    timer.start();
    const auto outcome = kelvaro::ui::exportTrace(
        folder.filePath("downloads"), bench.clock.now(),
        kelvaro::ui::journalContent(bench.trace.journal()->path(), bench.trace.journal()->end(),
                                    &done, &cancel));
    const double seconds = static_cast<double>(timer.elapsed()) / 1000;
    std::cout << "CSV export of 7 days: " << seconds << " s, "
              << QFileInfo(outcome.path).size() / (1024 * 1024) << " MB written, process " << before
              << " MB before, peak " << statusKiB("VmHWM:") / 1024 << " MB during ("
              << outcome.message.left(12).toStdString() << ")\n";
    QFile::remove(outcome.path);
}

}  // namespace

int main(int argc, char** argv) {
    if (kelvaro::asksForHelp({argv + 1, argv + argc}) || argc > 2) {
        std::cout << "usage: kelvaro_long_run [DAYS]\n"
                     "  Feeds DAYS (30 unless given) of frames, one a second, through the\n"
                     "  window's acquisition without waiting, and prints memory and timings at\n"
                     "  1, 7 and 30 days. The journals go to a temporary folder, removed at the\n"
                     "  end (about 560 MB for 30 days). Run with QT_QPA_PLATFORM=offscreen.\n";
        return argc > 2 ? 2 : 0;
    }
    const long days = argc == 2 ? std::stol(argv[1]) : 30;
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    QTemporaryDir folder;
    std::cout << "CSV of 1 day identical to the in-memory trace: "
              << (oneDayCsvIsTheInMemoryText(folder) ? "yes" : "NO") << "\n";
    malloc_trim(0);

    Bench bench(folder.filePath("run.ktrace").toStdString());
    kelvaro::ui::DataBody data(bench.phases);
    kelvaro::ui::Graphbody graphs(bench.phases);
    for (QWidget* screen : {static_cast<QWidget*>(&data), static_cast<QWidget*>(&graphs)}) {
        screen->resize(1280, 664);
        screen->show();
    }
    bench.data = &data;
    bench.graphs = &graphs;
    std::cout << "at start: Data " << residentMB() << " MB\n";
    long fed = 0;
    for (const long checkpoint : {1L, 7L, 30L}) {
        if (checkpoint > days) {
            break;
        }
        QElapsedTimer feeding;
        feeding.start();
        bench.feed((checkpoint - fed) * secondsADay);
        fed = checkpoint;
        const long dataMB = residentMB();
        const DebugFigures debug = openDebug(bench);
        malloc_trim(0);
        std::cout << "long run: " << checkpoint << (checkpoint == 1 ? " day" : " days")
                  << ": refresh with a new frame " << debug.refreshMs << " ms, journal "
                  << bench.trace.journal()->end() / (1024 * 1024) << " MB on disk, readings store "
                  << (bench.readings.store() ? bench.readings.store()->bytesOnDisk() : 0) /
                         (1024 * 1024)
                  << " MB, fed in " << feeding.elapsed() / 1000 << " s\n";
        if (checkpoint == 7) {
            exportSevenDays(bench, folder);
        }
        std::cout << "long run: " << checkpoint << (checkpoint == 1 ? " day" : " days") << ": Data "
                  << dataMB << " MB, Debug " << debug.residentMB << " MB, Debug opens in "
                  << static_cast<long>(debug.opensMs + 0.5) << " ms" << std::endl;
    }
    return 0;
}
