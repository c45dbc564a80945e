// The unchanged window reading the simulated device through the virtual serial port.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "acquisition/frame_parser.h"
#include "acquisition/trace_escapes.h"
#include "app_bar.h"
#include "bodies/connection.h"
#include "bodies/data_blocks.h"
#include "bodies/data_body.h"
#include "bodies/debug_body.h"
#include "child_process.h"
#include "errors.h"
#ifdef KELVARO_PUBLISHING_TESTS
#include "published_readings.h"
#endif
#include "json_lines.h"
#include "logged_frames.h"
#include "my_home_page.h"
#include "painted_screen.h"
#include "qt_text.h"
#include "run_journal.h"
#include "ui_style.h"
#include "ui_test_environment.h"
#include "views/connection_controller.h"
#include "views/data_phase.h"
#include "views/readings_csv.h"

namespace kelvaro::ui {

namespace {

// The real serial layer, which LIBSERIALPORT_PATH points at the virtual port library.
struct VirtualPortEnvironment {
    LibSerialBackend backend;
    SerialportSelected selected;
    FixedClock clock{LocalTime{2024, 5, 2, 14, 3, 7}};
    AppEnvironment environment{selected, backend, clock, KELVARO_BIN_DIR,
                               KELVARO_BIN_DIR "/assets/config.json"};
};

// The same on the machine's clock, for what depends on time passing.
struct RealTimeEnvironment {
    LibSerialBackend backend;
    SerialportSelected selected;
    SystemClock clock;
    AppEnvironment environment{selected, backend, clock, KELVARO_BIN_DIR,
                               KELVARO_BIN_DIR "/assets/config.json"};
};

// How many pseudo-terminals (the simulated device's ports) the process holds open. Other
// descriptors come and go with the toolkit; these only with the serial ports.
std::size_t openPortDescriptors() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        count += !error && target.string().starts_with("/dev/pts/") ? 1 : 0;
    }
    return count;
}

template <std::size_t N>
QString joined(const std::array<std::string, N>& values, qsizetype count = N) {
    QStringList list;
    for (const auto& value : values) {
        list << QString::fromStdString(value);
    }
    return list.mid(0, count).join('|');
}

// The newest records are those of the last frame the simulator logged (plain ASCII here).
bool showsTheLastFrameSent(const std::string& logPath, const Phases& shown) {
    std::istringstream lines(test::readFile(logPath));
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        last = line;
    }
    if (last.empty() || shown.phase1.empty()) {
        return false;
    }
    const std::string frame = nlohmann::json::parse(last)["text"];
    Phases decoded;
    saveThreePhasesData(decoded, std::vector<std::uint8_t>(frame.begin(), frame.end()));
    return decoded.phase1.back() == shown.phase1.back() &&
           decoded.phase2.back() == shown.phase2.back() && decoded.sum.back() == shown.sum.back();
}

}  // namespace

class WindowEndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("kelvaro-window-e2e-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        link_ = (folder_ / "port").string();
        setenv("LIBSERIALPORT_PATH", KELVARO_VIRTUAL_PORT_DIR, 1);
        setenv("KELVARO_VIRTUAL_PORTS", link_.c_str(), 1);
    }

    void cleanupTestCase() { std::filesystem::remove_all(folder_); }

    void connectReadsTheFramesTheSimulatorSends() {
        const auto sim = startSimulator({"--period-ms", "200", "--mode", "delta"});
        VirtualPortEnvironment env;
        MyHomePage page(env.environment);
        const auto* screen = qobject_cast<Connection*>(page.currentBody());
        QVERIFY(screen);
        QCOMPARE(screen->portList()->currentText(), QString::fromStdString(link_));
        connectOnceConfigured(page, env.selected);
        if (QTest::currentTestFailed()) {
            return;
        }

        QTRY_VERIFY_WITH_TIMEOUT(page.phases().phase1.size() >= 2, test::eventTimeoutMs);
        const Phase& newest = page.phases().phase1.back();
        QCOMPARE(newest.mode, std::string("D"));
        QVERIFY(newest.deltaVoltage > 380.0 && newest.deltaVoltage < 420.0);
        QCOMPARE(page.phases().phase2.back().activePowerInst, std::int64_t{0});
    }

    void theDataScreenShowsTheFramesSent_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("modeName");
        QTest::newRow("star") << "star"
                              << "Star";
        QTest::newRow("delta") << "delta"
                               << "Delta";
        QTest::newRow("mono") << "mono"
                              << "Monophase";
    }

    void theDataScreenShowsTheFramesSent() {
        QFETCH(QString, mode);
        QFETCH(QString, modeName);
        const auto sim = startSimulator({"--period-ms", "400", "--count", "4", "--baud", "921600",
                                         "--mode", mode.toStdString()});
        VirtualPortEnvironment env;
        MyHomePage page(env.environment);
        connectOnceConfigured(page, env.selected);
        if (QTest::currentTestFailed()) {
            return;
        }
        page.chooseEntry(BodyKind::data);
        const auto* data = qobject_cast<DataBody*>(page.currentBody());
        QVERIFY(data);
        // The window reads while the simulator sends: wait with the event loop running.
        QTRY_VERIFY_WITH_TIMEOUT(sim->waitFor(0).has_value(), test::eventTimeoutMs);
        QCOMPARE(sim->waitFor(0), std::optional<int>(0));
        QTRY_VERIFY_WITH_TIMEOUT(showsTheLastFrameSent(logPath(), page.phases()),
                                 test::eventTimeoutMs);
        // Then the screen shows it, from its next refresh on.
        QTRY_COMPARE_WITH_TIMEOUT(data->modeLine()->text(), "<b>Mode : </b>" + modeName,
                                  test::eventTimeoutMs);
        const std::pair<const char*, const PhaseList*> blocks[] = {
            {"Phase 1", &page.phases().phase1},
            {"Phase 2", &page.phases().phase2},
            {"Phase 3", &page.phases().phase3},
            {"Sum Phases", &page.phases().sum}};
        for (int number = 1; number <= 4; ++number) {
            const auto& [name, list] = blocks[number - 1];
            const DataPhase expected = updateDataPhase(list->back(), number);
            const auto* display = data->findChild<DataDisplay*>(name);
            QVERIFY(display);
            QTRY_COMPARE_WITH_TIMEOUT(
                display->findChild<ColumnData*>("instant")->shownTexts().join('|'),
                joined(expected.instantTexts), test::eventTimeoutMs);
            if (number < 4) {
                QTRY_COMPARE_WITH_TIMEOUT(
                    display->findChild<ColumnData*>("measure")->shownTexts().join('|'),
                    joined(expected.measureTexts, mode == "delta" ? 5 : 3), test::eventTimeoutMs);
            }
        }
        if (mode == "star") {
            test::saveScreenshot(page, "window-data-star", {1280, 720});
        }
    }

    // The simulator, the window, a save: each line of the file is a line the simulator sent,
    // after the time of the poll that took it, as the recorder writes its CSV.
    void aSavedTraceHoldsTheLinesTheSimulatorSent() {
        // The trace is the process's: what earlier tests left in it comes first.
        const std::size_t earlier = TempoData::instance().timestampedText().size();
        const std::uint64_t journalEnd = TempoData::instance().journal()->end();
        const auto sim = startSimulator({"--period-ms", "300", "--count", "4", "--baud", "921600"});
        VirtualPortEnvironment env;
        MyHomePage page(env.environment);
        connectOnceConfigured(page, env.selected);
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(sim->waitFor(0).has_value(), test::eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(TempoData::instance().journal()->end() > journalEnd,
                                 test::eventTimeoutMs);
        test::TestDownloadsFolder downloads;
        page.chooseEntry(BodyKind::debug);
        auto* debug = qobject_cast<DebugBody*>(page.currentBody());
        QVERIFY(debug);
        QSignalSpy done(debug, &DebugBody::saved);
        debug->saveButton()->click();
        QVERIFY(done.wait(test::eventTimeoutMs));
        const auto outcome = done.first().first().value<ExportOutcome>();
        QVERIFY2(outcome.saved, qPrintable(outcome.message));

        QFile file(outcome.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(written.toStdString(), TempoData::instance().timestampedText());
        const QStringList lines = QString::fromUtf8(written.mid(static_cast<qsizetype>(earlier)))
                                      .split('\n', Qt::SkipEmptyParts);
        const QStringList sent = linesSent();
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines) {
            QCOMPARE(line.left(21), QString("2024-05-02 14.03.07, "));
            QVERIFY2(sent.contains(line.mid(21)), qPrintable(line));
        }
    }

    // The simulator sends frames with a byte above 127: the Debug screen paints each as it came,
    // escaped and marked as not stored, none of them is stored; an unplug and a replug leave a
    // mark between the lines.
    void theDebugScreenShowsRefusedFramesAndTheBreakOfAnUnplug() {
        const std::uint64_t earlier = TempoData::instance().lineCount();
        auto sim = startSimulator({"--period-ms", "200", "--count", "10", "--baud", "921600",
                                   "--seed", "5", "--faults", "high-byte=0.5"});
        RealTimeEnvironment env;  // the port is opened again as time passes
        MyHomePage page(env.environment);
        page.resize(1024, 600);
        page.show();
        connectOnceConfigured(page, env.selected);
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(sim->waitFor(0).has_value(), test::eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(page.status().readFailure.has_value(), test::eventTimeoutMs);
        const std::uint64_t beforeUnplug = TempoData::instance().lineCount();
        const auto sent = escapedLinesSent();
        std::vector<std::string> marked;
        for (const std::string& line : TempoData::instance().lines(
                 earlier, static_cast<std::size_t>(beforeUnplug - earlier), TraceForm::raw)) {
            if (isNotStoredLine(line)) {
                marked.push_back(line);
                QVERIFY2(std::find(sent.begin(), sent.end(), line) != sent.end(), line.c_str());
            }
        }
        QVERIFY(marked.size() >= 4);
        QVERIFY(std::none_of(marked.begin(), marked.end(), [](const std::string& line) {
            return std::any_of(line.begin(), line.end(), [](char c) { return c & 0x80; });
        }));

        sim = startSimulator({"--period-ms", "200", "--baud", "921600"});
        QTRY_VERIFY_WITH_TIMEOUT(TempoData::instance().lineCount() > beforeUnplug,
                                 test::eventTimeoutMs);
        const auto breaks = TempoData::instance().breaksWithin(beforeUnplug, 0);
        QCOMPARE(breaks.size(), std::size_t{1});
        page.chooseEntry(BodyKind::debug);
        auto* debug = qobject_cast<DebugBody*>(page.currentBody());
        QVERIFY(debug);
        TraceView* view = debug->traceView();
        test::settleLayout(page);
        QTest::keyClick(view, Qt::Key_Home);  // stops the following
        view->verticalScrollBar()->setValue(static_cast<int>(beforeUnplug) - 2);
        view->viewport()->repaint();
        const QStringList painted = view->paintedLines();
        QVERIFY(painted.size() > 3);
        const auto row = static_cast<qsizetype>(beforeUnplug - view->topLine());
        QCOMPARE(view->paintedBreaks().value(row),
                 QString::fromStdString(traceBreakText(breaks[0])));
        view->verticalScrollBar()->setValue(static_cast<int>(earlier));
        view->viewport()->repaint();
        const QStringList first = view->paintedLines();
        QVERIFY(std::any_of(first.begin(), first.end(),
                            [](const QString& line) { return line.endsWith(",not stored"); }));
        test::saveScreenshot(page, "window-debug-refused", {1024, 600});
    }

    // The window reads the simulator, records the readings and saves its trace; each file,
    // opened again in the window, shows at its last reading what the screens showed live at the
    // end of the run: the Data, Graphs and Fresnel screens paint the same pictures. A file holds
    // every frame, and the live history the newest of each poll: the device sends slower than
    // the window polls, so that the two hold the same frames.
    void aRecordingOpenedAgainShowsWhatTheWindowShowedLive() {
        const auto sim = startSimulator(
            {"--period-ms", "2000", "--count", "4", "--baud", "921600", "--mode", "delta"});
        VirtualPortEnvironment env;
        MyHomePage page(env.environment);
        page.resize(1280, 720);
        page.show();
        QTemporaryDir folder;
        const QString readings = folder.filePath("kelvaroReadings-e2e.csv");
        QVERIFY(page.startRecording(readings));  // before the connect: every frame of the run
        connectOnceConfigured(page, env.selected);
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(sim->waitFor(0).has_value(), test::eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(showsTheLastFrameSent(logPath(), page.phases()),
                                 test::eventTimeoutMs);
        page.stopRecording();
        const Phases live = page.phases();
        test::TestDownloadsFolder downloads;
        page.chooseEntry(BodyKind::debug);
        auto* debug = qobject_cast<DebugBody*>(page.currentBody());
        QSignalSpy saved(debug, &DebugBody::saved);
        debug->saveButton()->click();
        QVERIFY(saved.wait(test::eventTimeoutMs));
        const auto trace = saved.first().first().value<ExportOutcome>();
        QVERIFY2(trace.saved, qPrintable(trace.message));

        // The trace holds the frames of the earlier tests of this process too: its Graphs,
        // whose 21 readings reach back into them, are compared through the readings file.
        for (const auto& [file, kinds] :
             {std::pair{readings, std::vector{BodyKind::data, BodyKind::graphs, BodyKind::fresnel}},
              std::pair{trace.path, std::vector{BodyKind::data, BodyKind::fresnel}}}) {
            QSignalSpy opened(&page.review().review(), &RecordingReview::opened);
            page.review().open(pathOf(file));
            QVERIFY2(opened.wait(test::eventTimeoutMs), qPrintable(file));
            for (const BodyKind kind : kinds) {
                page.chooseEntry(kind);
                const QImage reviewed = test::painted(*page.currentBody());
                QVERIFY2(reviewed == test::paintedOn(kind, live, page.currentBody()->size()),
                         qPrintable(file + " " + page.bodyName()));
            }
            page.review().review().close();
        }
    }

    // Windows killed at the bench leave their journals: the next start offers them, and each CSV
    // file holds every frame the device sent while its window was connected, in order, although
    // the window's period (3 s) is thirty times the device's. Two runs of the same minute give
    // two files, neither replacing the other. A window that quits normally leaves nothing.
    void killedRunsKeepEveryFrameAndAreOfferedAtTheNextStart() {
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((folder_ / "data").string()));
        // The windows leave their settings in the test's folder (the user's stay untouched).
        test::TestDownloadsFolder settingsHome;
        const auto restore = qScopeGuard([&] {
            dataHome.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", dataHome);
        });
        const auto journals = journalFolder();
        const auto sim = startSimulator({"--period-ms", "100", "--baud", "921600"});
        const auto framesKept = [&] {
            std::uint64_t frames = 0;
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(journals, error)) {
                frames += summarizeJournal(entry.path()).frames;
            }
            return frames;
        };
        // The first run's journal is held aside while the second runs: a start offers it.
        const auto held = folder_ / "held";
        std::filesystem::create_directories(held);
        for (const char* run : {"first", "second"}) {
            test::ChildProcess window("kelvaro_trace_child", {link_, "0", "3"},
                                      childOutput(std::string(run) + ".out"),
                                      childOutput(std::string(run) + ".err"));
            QTRY_VERIFY_WITH_TIMEOUT(framesKept() >= 35, test::eventTimeoutMs);
            window.signal(SIGKILL);
            QCOMPARE(window.waitFor(test::childWaitSeconds), std::optional<int>(-SIGKILL));
            for (const auto& entry : std::filesystem::directory_iterator(journals)) {
                std::filesystem::rename(entry.path(), held / entry.path().filename());
            }
        }
        for (const auto& entry : std::filesystem::directory_iterator(held)) {
            std::filesystem::rename(entry.path(), journals / entry.path().filename());
        }

        test::TestDownloadsFolder downloads;
        QStringList offers;
        QStringList notRemovable;
        const auto outcomes =
            offerUnsavedTraces(journals, downloads.path(),
                               {[&](const QString& text) {
                                    offers << text;
                                    return UnsavedChoice::save;
                                },
                                [](const QString& text) { QFAIL(qPrintable(text)); }},
                               notRemovable);
        QCOMPARE(offers.size(), 2);
        QCOMPARE(outcomes.size(), std::size_t{2});
        QVERIFY(outcomes[0].path != outcomes[1].path);
        const QRegularExpression offer(R"(^The trace of the run of \d{4}-\d\d-\d\d \d\d:\d\d )"
                                       R"(\(([\d,]+) frames\) was not saved\.$)");
        const QStringList sent = linesSent();
        const QRegularExpression pollTime(R"(^\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d, )");
        for (int run = 0; run < 2; ++run) {
            const auto match = offer.match(offers[run]);
            QVERIFY2(match.hasMatch(), qPrintable(offers[run]));
            const int frames = match.captured(1).remove(',').toInt();
            QVERIFY(frames >= 35);
            const ExportOutcome& outcome = outcomes[static_cast<std::size_t>(run)];
            QVERIFY2(outcome.saved, qPrintable(outcome.message));
            QFile file(outcome.path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines =
                QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 4 * frames);
            // A run of the lines sent, none missing, none out of order.
            const qsizetype first = sent.indexOf(lines.first().mid(21));
            QVERIFY2(first >= 0, qPrintable(lines.first()));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QVERIFY2(pollTime.match(lines[i]).hasMatch(), qPrintable(lines[i]));
                QCOMPARE(lines[i].mid(21), sent.value(first + i));
            }
        }
        QVERIFY(std::filesystem::is_empty(journals));  // saved, so removed

        test::ChildProcess quitting("kelvaro_trace_child", {link_, "3"}, childOutput("quit.out"),
                                    childOutput("quit.err"));
        QCOMPARE(quitting.waitFor(test::childWaitSeconds), std::optional<int>(0));
        QVERIFY(std::filesystem::is_empty(journals));
        sim->stop();  // it removes its link
    }

    // What the app bar says through a connect, a silent device, a device gone, the device back
    // on the same link (resumed without a click), and malformed frames.
    void theAppBarSaysWhatTheConnectionIsDoing() {
        auto sim = startSimulator({"--period-ms", "200"});
        RealTimeEnvironment env;
        MyHomePage page(env.environment);
        const ElidedLabel* status = page.appBar()->statusLine();
        QCOMPARE(status->text(), QString("Not connected"));
        connectOnceConfigured(page, env.selected);
        if (QTest::currentTestFailed()) {
            return;
        }
        const QString name = QString::fromStdString(link_);
        QTRY_VERIFY_WITH_TIMEOUT(
            status->text().startsWith("Connected to " + name + " · last frame "),
            test::eventTimeoutMs);

        sim->signal(SIGSTOP);  // alive, holding the port, but silent
        // Stopped between frames it says nothing came; stopped inside one, that bytes came but
        // no frame.
        QTRY_VERIFY2_WITH_TIMEOUT(status->text().startsWith(name + ": no frame for ") ||
                                      (status->text().startsWith(name + ": ") &&
                                       status->text().contains(" but no frame")),
                                  qPrintable(status->text()), test::eventTimeoutMs);
        sim->signal(SIGCONT);
        sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(name + ": read failed ("),
                                 test::eventTimeoutMs);
        // The screens still show the frames before the unplug: the status says when they came.
        QVERIFY2(QRegularExpression("\\), retrying… · last frame \\d\\d:\\d\\d:\\d\\d$")
                     .match(status->text())
                     .hasMatch(),
                 qPrintable(status->text()));
        QVERIFY(env.selected.isConnected);

        sim = startSimulator({"--period-ms", "200", "--faults", "bad-number"});
        // Malformed frames are counted, not flickered: the message is in the tooltip.
        QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(" malformed frame"), test::eventTimeoutMs);
        QVERIFY2(status->toolTip().contains("\nNewest malformed frame, at "),
                 qPrintable(status->toolTip()));
        sim->stop();
        sim = startSimulator({"--period-ms", "200"});
        QTRY_VERIFY_WITH_TIMEOUT(
            status->text().startsWith("Connected to " + name + " · last frame "),
            test::eventTimeoutMs);
        test::saveScreenshot(page, "window-status", {1280, 720});
    }

    // A bench PC restarted (an update, a power cut): the window connects at once to the port of
    // the run before, says so, and reads on; the Connection screen shows the port connected.
    void theWindowConnectsAtStartToThePortUsedLastTime() {
        auto sim = startSimulator({"--period-ms", "200"});
        RealTimeEnvironment env;
        env.selected.rememberedPortName = link_;
        MyHomePage page(env.environment);
        page.connectAtStart();
        QVERIFY(env.selected.isConnected);
        const QString name = QString::fromStdString(link_);
        const ElidedLabel* status = page.appBar()->statusLine();
        auto* screen = qobject_cast<Connection*>(page.currentBody());
        QCOMPARE(screen->portList()->currentText(), name);
        QVERIFY(!screen->disconnectButton()->isHidden());
        QVERIFY(!screen->connectButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith("Connected to " + name +
                                                           " at start (the port used last time) "
                                                           "· last frame "),
                                 test::eventTimeoutMs);
    }

    // The adapter comes after the window (a hub that powers up late): today's choice of the first
    // port stands, the status says the port is not there, and the window connects once it comes.
    void theWindowWatchesForThePortUsedLastTime() {
        std::filesystem::remove(link_);
        RealTimeEnvironment env;
        env.selected.rememberedPortName = link_;
        MyHomePage page(env.environment);
        waitForTheConfiguration(page);
        page.connectAtStart();
        QVERIFY(!env.selected.isConnected);
        const QString name = QString::fromStdString(link_);
        const ElidedLabel* status = page.appBar()->statusLine();
        QCOMPARE(status->text(), "Not connected · " + name +
                                     ", the port used last time, is not there · watching for it");

        auto sim = startSimulator({"--period-ms", "200"});
        QTRY_VERIFY_WITH_TIMEOUT(env.selected.isConnected, test::eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith("Connected to " + name +
                                                           " as it came (the port used last "
                                                           "time) · last frame "),
                                 test::eventTimeoutMs);
        auto* screen = qobject_cast<Connection*>(page.currentBody());
        QCOMPARE(screen->portList()->currentText(), name);
        QVERIFY(!screen->disconnectButton()->isHidden());
    }

    // At 2400 baud a frame takes most of a second on the line, and a device sending one a second
    // keeps its phase with the window's ticks, so every read ends at the same place of a frame.
    // Wherever that is, at least 95 % of the frames are stored: three windows side by side, each
    // connected at another point of the frame period.
    void aSlowLineLosesNoFrameWhereverTheTicksFall() {
        constexpr int frames = 20;
        const int offsetsMs[] = {0, 333, 666};
        std::vector<std::unique_ptr<test::ChildProcess>> sims;
        QStringList links;
        for (int offset : offsetsMs) {
            const std::string name = "slow" + std::to_string(offset);
            const std::string link = (folder_ / name).string();
            sims.push_back(std::make_unique<test::ChildProcess>(
                "kelvaro-sim",
                std::vector<std::string>{"--baud", "2400", "--period-ms", "1000", "--count",
                                         std::to_string(frames), "--pty", "--link", link, "--log",
                                         link + ".log"},
                (folder_ / (name + ".out")).string(), (folder_ / (name + ".err")).string()));
            QVERIFY(test::waitForPath(link, test::childWaitSeconds));
            links << QString::fromStdString(link);
        }
        setenv("KELVARO_VIRTUAL_PORTS", links.join(':').toUtf8().constData(), 1);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<RealTimeEnvironment>> envs;
        std::vector<std::unique_ptr<MyHomePage>> pages;
        std::vector<int> sentBeforeConnect;
        for (std::size_t i = 0; i < std::size(offsetsMs); ++i) {
            envs.push_back(std::make_unique<RealTimeEnvironment>());
            pages.push_back(std::make_unique<MyHomePage>(envs.back()->environment));
            waitForTheConfiguration(*pages.back());
            auto* screen = qobject_cast<Connection*>(pages.back()->currentBody());
            // As a user picks it: the screen takes the choice from the list's activation.
            QComboBox* list = screen->portList();
            const int index = list->findText(links[static_cast<qsizetype>(i)]);
            QVERIFY(index >= 0);
            list->setCurrentIndex(index);
            emit list->activated(index);
            while (std::chrono::steady_clock::now() <
                   start + std::chrono::milliseconds(offsetsMs[i])) {
                QTest::qWait(5);
            }
            const std::string log = links[static_cast<qsizetype>(i)].toStdString() + ".log";
            screen->connectButton()->click();
            const std::string logged = test::readFile(log);
            sentBeforeConnect.push_back(
                static_cast<int>(std::count(logged.begin(), logged.end(), '\n')));
            QVERIFY(envs.back()->selected.isConnected);
            QCOMPARE(QString::fromStdString(envs.back()->selected.port->name()),
                     links[static_cast<qsizetype>(i)]);
        }
        for (auto& sim : sims) {
            while (!sim->waitFor(0)) {
                QTest::qWait(50);
            }
        }
        QTest::qWait(1500);  // the last tick after the last frame
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // The frame on the line at the connect may have lost its start to the open.
            const auto whileConnected =
                static_cast<std::uint64_t>(frames - sentBeforeConnect[i] - 1);
            const std::uint64_t stored = pages[i]->acquisition().framesStored();
            QVERIFY2(stored * 100 >= whileConnected * 95,
                     qPrintable(QString("offset %1 ms: %2 frames stored of %3 sent while connected")
                                    .arg(offsetsMs[i])
                                    .arg(stored)
                                    .arg(whileConnected)));
        }
        setenv("KELVARO_VIRTUAL_PORTS", link_.c_str(), 1);
    }

    // A refused configuration after the open, and a device unplugged and back, many times: the
    // process holds no more descriptors afterwards than before.
    void failedConnectsAndUnplugsLeaveNoPortOpen() {
        auto sim = startSimulator({"--period-ms", "100"});
        RealTimeEnvironment env;
        MyHomePage page(env.environment);
        waitForTheConfiguration(page);
        auto* screen = qobject_cast<Connection*>(page.currentBody());
        const std::size_t before = openPortDescriptors();
        env.selected.periodSeconds = 0;
        for (int i = 0; i < 20; ++i) {
            ConnectionController controller(env.selected, env.backend);
            controller.setConfigMap(
                nlohmann::json::parse(R"({"serialPort": {"baudRate": 12345}})"));
            QVERIFY_THROWS_EXCEPTION(ConnectError, controller.connectToPortCom());
        }
        QCOMPARE(openPortDescriptors(), before);

        screen->connectButton()->click();
        QVERIFY(env.selected.isConnected);
        const auto unplugAndReplug = [&] {
            const std::uint64_t framesBefore = page.acquisition().framesStored();
            sim->stop();
            QTRY_VERIFY_WITH_TIMEOUT(page.status().readFailure.has_value(), test::eventTimeoutMs);
            sim = startSimulator({"--period-ms", "100"});
            QTRY_VERIFY_WITH_TIMEOUT(page.acquisition().framesStored() > framesBefore,
                                     test::eventTimeoutMs);
        };
        unplugAndReplug();
        const std::size_t reading = openPortDescriptors();
        QCOMPARE(reading, before + 1);  // the port read
        for (int i = 0; i < 20 && !QTest::currentTestFailed(); ++i) {
            unplugAndReplug();
        }
        QCOMPARE(openPortDescriptors(), reading);
    }

    // Two windows on one port, or a window and a recorder: the second is refused with what to
    // do, and the first keeps every frame the device sends, in order, to the last. It reconnects
    // after an unplug as before, holding the port again; once it lets the port go, the second
    // connects at once.
    void aSecondConnectionIsRefusedAndTheFirstKeepsEveryFrame() {
        auto sim = startSimulator({"--period-ms", "100", "--seed", "7"});
        RealTimeEnvironment firstEnv;
        MyHomePage first(firstEnv.environment);
        QTemporaryDir folder;
        QVERIFY(first.startRecording(folder.filePath("kelvaroReadings-first.csv")));
        connectOnceConfigured(first, firstEnv.selected);
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(first.acquisition().framesStored() > 0, test::eventTimeoutMs);

        RealTimeEnvironment secondEnv;
        MyHomePage second(secondEnv.environment);
        second.resize(1280, 720);
        second.show();
        waitForTheConfiguration(second);
        auto* screen = qobject_cast<Connection*>(second.currentBody());
        QCOMPARE(screen->portList()->currentText(), QString::fromStdString(link_));
        const QString inUse = QString::fromStdString(
            link_ +
            " is in use by another program. Close the other program, or choose another port");
        const auto refusedInTheWindow = [&] {
            screen->connectButton()->click();
            QVERIFY(!secondEnv.selected.isConnected);
            QVERIFY(screen->errorLine()->isVisible());
            QCOMPARE(screen->errorLine()->text(),
                     "Cannot connect to " + qtext(link_) + ": " + inUse);
        };
        refusedInTheWindow();
        if (QTest::currentTestFailed()) {
            return;
        }
        test::ChildProcess recorder("kelvaro-cli", {"record", "--port", link_, "--jsonl"},
                                    childOutput("second.jsonl"), childOutput("second.err"));
        QCOMPARE(recorder.waitFor(test::childWaitSeconds), std::optional<int>(2));
        QCOMPARE(QString::fromStdString(test::readFile(childOutput("second.err"))),
                 "kelvaro-cli record: cannot open " + qtext(link_) + ": " + inUse +
                     QString(" (error %1)\n").arg(EBUSY));

        // Ten frames more after the refusals, then the device stops: the first had each one.
        const std::uint64_t atRefusal = first.acquisition().framesStored();
        QTRY_VERIFY_WITH_TIMEOUT(first.acquisition().framesStored() >= atRefusal + 10,
                                 test::eventTimeoutMs);
        sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(first.status().readFailure.has_value(), test::eventTimeoutMs);
        first.stopRecording();
        // A stop may cut the last frame short, or close the terminal before it passes it on.
        std::vector<std::string> sent;
        for (const auto& entry : test::jsonLines(test::readFile(logPath()))) {
            try {
                sent.push_back(
                    test::withoutTimes(test::readingsOf(test::latin1Bytes(entry["text"]))));
            } catch (const FormatError&) {
                sent.emplace_back();
            }
        }
        const std::string rows = test::withoutTimes(
            test::readFile(folder.filePath("kelvaroReadings-first.csv").toStdString())
                .substr(readingsHeader.size()));
        const auto firstRead = std::find_if(sent.begin(), sent.end(), [&](const std::string& f) {
            return !f.empty() && rows.starts_with(f);
        });
        QVERIFY2(firstRead != sent.end(), "the first frame kept was not sent");
        std::string expected;
        for (auto frame = firstRead; frame + 1 < sent.end(); ++frame) {
            expected += *frame;
        }
        if (rows != expected) {
            expected += sent.back();
        }
        QCOMPARE(QString::fromStdString(rows), QString::fromStdString(expected));
        QCOMPARE(static_cast<std::size_t>(std::count(rows.begin(), rows.end(), '\n')),
                 4 * first.acquisition().framesStored());

        sim = startSimulator({"--period-ms", "100"});
        const std::uint64_t beforeReplug = first.acquisition().framesStored();
        QTRY_VERIFY_WITH_TIMEOUT(first.acquisition().framesStored() > beforeReplug,
                                 test::eventTimeoutMs);
        refusedInTheWindow();
        qobject_cast<Connection*>(first.currentBody())->disconnectButton()->click();
        QVERIFY(!firstEnv.selected.isConnected);
        screen->connectButton()->click();
        QVERIFY2(secondEnv.selected.isConnected, qPrintable(screen->errorLine()->text()));
        QTRY_VERIFY_WITH_TIMEOUT(second.acquisition().framesStored() > 0, test::eventTimeoutMs);
        sim->stop();
    }

#ifdef KELVARO_PUBLISHING_TESTS
    // The window reads the simulator and publishes every reading to Mosquitto and InfluxDB;
    // both are stopped for 15 s in the middle and started again: every reading arrives, in
    // order, InfluxDB holding each once, and the status says the sinks are through.
    void aPublishingWindowLosesNoReadingWhileItsServersAreAway() {
        const auto sim = startSimulator({"--period-ms", "1000", "--count", "24", "--seed", "5"});
        VirtualPortEnvironment env;
        env.environment.queues = folder_ / "queues";
        MyHomePage page(env.environment);
        page.show();
        test::MosquittoBroker broker(folder_ / "broker");
        test::InfluxServer influx(folder_ / "influx");
        test::MqttSubscriber subscriber(broker.port(), {"kelvaro/#"});
        PublishSettings settings;
        settings.mqttUrl = broker.url();
        settings.influxUrl = influx.writeUrl();
        settings.device = "bench1";
        QCOMPARE(page.publishTo(settings, {}), QString());
        connectOnceConfigured(page, env.selected);
        QTRY_VERIFY_WITH_TIMEOUT(test::readingsIn(subscriber.messages()) >= 3,
                                 test::eventTimeoutMs);
        broker.stop();
        influx.stop();
        QTest::qWait(15'000);
        broker.start();
        influx.start();
        QTRY_VERIFY_WITH_TIMEOUT(sim->waitFor(0).has_value(), 60'000);
        const auto log = test::jsonLines(test::readFile(logPath()));
        QTRY_VERIFY_WITH_TIMEOUT(test::readingsIn(subscriber.messages()) + 1 >= log.size(), 60'000);
        QTRY_VERIFY_WITH_TIMEOUT(test::pointsPerPhase(influx)["sum"].size() + 1 >= log.size(),
                                 60'000);
        const auto received = test::rowsPerPhase(subscriber.messages());
        QVERIFY(received == test::rowsSent(log, received.at("phase1").front()));
        const auto points = test::pointsPerPhase(influx);
        QVERIFY(points == test::rowsSentFrom(log, points.at("phase1").front()));
        QTRY_VERIFY_WITH_TIMEOUT(page.appBar()->statusLine()->toolTip().contains(
                                     " \u00B7 MQTT \u2713 \u00B7 InfluxDB \u2713"),
                                 test::eventTimeoutMs);
    }
#endif

  private:
    std::string logPath() const {
        return (folder_ / "sim.log").string();
    }

    std::unique_ptr<test::ChildProcess> startSimulator(std::vector<std::string> args) {
        args.insert(args.end(), {"--pty", "--link", link_, "--log", logPath()});
        // A simulator killed by an earlier test left its link to a terminal that is gone: the
        // wait below would end on it at once, and a connect meet the dead terminal.
        std::filesystem::remove(link_);
        auto sim = std::make_unique<test::ChildProcess>(
            "kelvaro-sim", args, (folder_ / "sim.out").string(), (folder_ / "sim.err").string());
        if (!test::waitForPath(link_, test::childWaitSeconds)) {
            qWarning("the simulator made no port: %s",
                     test::readFile((folder_ / "sim.err").string()).c_str());
        }
        return sim;
    }

    // The lines the simulator logged, as the trace writes them (the sum line's letter as ABC).
    QStringList linesSent() const {
        QStringList sent;
        std::istringstream log(test::readFile(logPath()));
        for (std::string entry; std::getline(log, entry);) {
            const std::string frame = nlohmann::json::parse(entry)["text"];
            for (const QString& line :
                 QString::fromStdString(frame).split('\n', Qt::SkipEmptyParts)) {
                sent << (line.startsWith('T') ? "ABC" + line.mid(1) : line);
            }
        }
        return sent;
    }

    // The lines of each frame the simulator logged with a byte above 127, as the trace writes
    // them without the time: escaped, the sum letter as ABC, marked as not stored.
    std::vector<std::string> escapedLinesSent() const {
        std::vector<std::string> sent;
        std::istringstream log(test::readFile(logPath()));
        for (std::string entry; std::getline(log, entry);) {
            const std::string frame = test::latin1Bytes(nlohmann::json::parse(entry)["text"]);
            std::istringstream lines(frame);
            for (std::string line; std::getline(lines, line);) {
                if (line.starts_with('T')) {
                    line.replace(0, 1, "ABC");
                }
                sent.push_back(
                    escapedDeviceBytes(std::span(reinterpret_cast<const std::uint8_t*>(line.data()),
                                                 line.size())) +
                    std::string(notStoredMark));
            }
        }
        return sent;
    }

    std::string childOutput(const std::string& name) const {
        return (folder_ / name).string();
    }

    // The page reads its configuration as its first event, and builds once more: called before
    // the page has seen an event.
    static void waitForTheConfiguration(MyHomePage& page) {
        QSignalSpy built(&page, &MyHomePage::built);
        QTRY_VERIFY_WITH_TIMEOUT(!built.isEmpty(), test::eventTimeoutMs);
    }

    // "Connect" once the configuration file, which gives the speed, has been read.
    static void connectOnceConfigured(MyHomePage& page, const SerialportSelected& selected) {
        waitForTheConfiguration(page);
        qobject_cast<Connection*>(page.currentBody())->connectButton()->click();
        QVERIFY(selected.isConnected);
    }

    std::filesystem::path folder_;
    std::string link_;
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::WindowEndToEndTest>(argc, argv);
}

#include "window_e2e_test.moc"
