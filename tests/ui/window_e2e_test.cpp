// The unchanged window reading the simulated device through the virtual serial port.
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include <cstdlib>
#include <filesystem>

#include "bodies/connection.h"
#include "child_process.h"
#include "my_home_page.h"
#include "ui_style.h"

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

  private:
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
