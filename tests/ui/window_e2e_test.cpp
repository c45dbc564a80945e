// The unchanged window reading the simulated device through the virtual serial port.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "acquisition/frame_parser.h"
#include "bodies/connection.h"
#include "bodies/data_blocks.h"
#include "bodies/data_body.h"
#include "child_process.h"
#include "my_home_page.h"
#include "ui_style.h"
#include "ui_test_environment.h"
#include "views/data_phase.h"

namespace kelvaro::ui {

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
        test::ChildProcess sim("kelvaro-sim",
                               {"--pty", "--link", link_, "--period-ms", "200", "--mode", "delta",
                                "--log", (folder_ / "sim.log").string()},
                               (folder_ / "sim.out").string(), (folder_ / "sim.err").string());
        QVERIFY(test::waitForPath(link_, 5.0));

        LibSerialBackend backend;
        SerialportSelected selected;
        const FixedClock clock(LocalTime{2024, 5, 2, 14, 3, 7});
        const AppEnvironment environment{selected, backend, clock, KELVARO_BIN_DIR};
        MyHomePage page(environment);
        page.show();

        auto* screen = qobject_cast<Connection*>(page.currentBody());
        QVERIFY(screen);
        QCOMPARE(screen->portList()->currentText(), QString::fromStdString(link_));
        QTRY_VERIFY(page.buildCount() == 2);  // the configuration has been read
        QTest::mouseClick(screen->connectButton(), Qt::LeftButton);
        QVERIFY(selected.isConnected);

        QTRY_VERIFY_WITH_TIMEOUT(page.phases().phase1.size() >= 2, 6000);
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
        const std::string log = (folder_ / ("data-" + mode.toStdString() + ".log")).string();
        test::ChildProcess sim("kelvaro-sim",
                               {"--pty", "--link", link_, "--period-ms", "400", "--count", "4",
                                "--baud", "921600", "--mode", mode.toStdString(), "--log", log},
                               (folder_ / "sim.out").string(), (folder_ / "sim.err").string());
        QVERIFY(test::waitForPath(link_, 5.0));

        LibSerialBackend backend;
        SerialportSelected selected;
        const FixedClock clock(LocalTime{2024, 5, 2, 14, 3, 7});
        const AppEnvironment environment{selected, backend, clock, KELVARO_BIN_DIR};
        MyHomePage page(environment);
        auto* connection = qobject_cast<Connection*>(page.currentBody());
        QTRY_VERIFY(page.buildCount() == 2);
        connection->connectButton()->click();
        QVERIFY(selected.isConnected);
        page.chooseEntry(BodyKind::data);
        const auto* data = qobject_cast<DataBody*>(page.currentBody());
        QVERIFY(data);
        // The window reads while the simulator sends: wait with the event loop running.
        QTRY_VERIFY_WITH_TIMEOUT(sim.waitFor(0).has_value(), 15000);
        QCOMPARE(sim.waitFor(0), std::optional<int>(0));
        QTest::qWait(2 * DataBody::refreshMs + 200);  // the last poll, then a refresh

        QVERIFY(!page.phases().phase1.empty());
        QVERIFY(isAFrameSent(log, page.phases()));
        QCOMPARE(data->modeLine()->text(), "<b>Mode : </b>" + modeName);
        const std::pair<const char*, const std::deque<Phase>*> blocks[] = {
            {"Phase 1", &page.phases().phase1},
            {"Phase 2", &page.phases().phase2},
            {"Phase 3", &page.phases().phase3},
            {"Sum Phases", &page.phases().sum}};
        for (int number = 1; number <= 4; ++number) {
            const auto& [name, list] = blocks[number - 1];
            const DataPhase expected = updateDataPhase(list->back(), number);
            const auto* display = data->findChild<DataDisplay*>(name);
            QVERIFY(display);
            QCOMPARE(display->findChild<ColumnData*>("instant")->shownTexts().join('|'),
                     texts(expected.instantTexts).join('|'));
            if (number < 4) {
                const int rows = mode == "delta" ? 5 : 3;
                QCOMPARE(display->findChild<ColumnData*>("measure")->shownTexts().join('|'),
                         texts(expected.measureTexts).mid(0, rows).join('|'));
            }
        }
        if (mode == "star") {
            page.resize(1280, 720);
            page.show();
            QTest::qWait(50);
            const QString path = test::screenshotPath("window-data-star");
            if (!path.isEmpty()) {
                page.grab().save(path);
            }
        }
    }

  private:
    template <std::size_t N>
    static QStringList texts(const std::array<std::string, N>& values) {
        QStringList list;
        for (const auto& value : values) {
            list << QString::fromStdString(value);
        }
        return list;
    }

    // The newest records are those of one of the frames the simulator logged.
    static bool isAFrameSent(const std::string& logPath, const Phases& shown) {
        std::istringstream lines(test::readFile(logPath));
        for (std::string line; std::getline(lines, line);) {
            const std::string frame = latin1(nlohmann::json::parse(line)["text"]);
            Phases decoded;
            saveThreePhasesData(decoded, std::vector<std::uint8_t>(frame.begin(), frame.end()));
            if (decoded.phase1.back() == shown.phase1.back() &&
                decoded.phase2.back() == shown.phase2.back() &&
                decoded.sum.back() == shown.sum.back()) {
                return true;
            }
        }
        return false;
    }

    // The simulator's log writes bytes as the characters of the same code; these frames are
    // plain ASCII.
    static std::string latin1(const std::string& text) { return text; }

    std::filesystem::path folder_;
    std::string link_;
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    kelvaro::ui::WindowEndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_e2e_test.moc"
