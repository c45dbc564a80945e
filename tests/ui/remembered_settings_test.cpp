// What a run leaves for the next: read back as written, a value that cannot be read back left
// out, and applied to the connection, the Fresnel flags and the window.
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "bodies/connection.h"
#include "my_home_page.h"
#include "remembered_settings.h"
#include "run_limits.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

class RememberedSettingsTest : public QObject {
    Q_OBJECT

  private slots:
    void whatIsWrittenIsReadBack() {
        QTemporaryDir folder;
        QSettings settings(folder.filePath("kelvaro.ini"), QSettings::IniFormat);
        const RememberedSettings written{
            "/dev/ttyUSB1",
            9600,
            5,
            BodyKind::trends,
            std::array{true, false, true},
            "voltage_V=207.0:253.0;current_A=:16.0",
            PublishSettings{"mqtts://broker.lab", "bench3", "/etc/lab-ca.pem", "lab", "bench3",
                            false, true, "http://influx.lab/write?db=lab"},
            QByteArray("shape")};
        writeSettings(settings, written);
        QSettings again(folder.filePath("kelvaro.ini"), QSettings::IniFormat);
        const RememberedSettings read = readSettings(again);
        QCOMPARE(read.port, written.port);
        QCOMPARE(read.baudRate, written.baudRate);
        QCOMPARE(read.periodSeconds, written.periodSeconds);
        QCOMPARE(read.screen, written.screen);
        QCOMPARE(read.fresnelShown, written.fresnelShown);
        QCOMPARE(read.limits, written.limits);
        QVERIFY(read.publish == written.publish);
        QCOMPARE(read.geometry, written.geometry);
        // Publishing nothing leaves no publishing settings behind.
        writeSettings(settings, RememberedSettings{});
        QSettings cleared(folder.filePath("kelvaro.ini"), QSettings::IniFormat);
        QVERIFY(!readSettings(cleared).publish);
    }

    // Limits kept by another version, or edited by hand: what reads stands, the rest is left out.
    void limitsThatDoNotReadAreLeftOut() {
        const QuantityLimits limits =
            limitsOfText("voltage_V=207:253;volts=1:2;current_A=:16;active_power_W=9:1;");
        QCOMPARE(limits[0].low, std::optional(207.0));
        QCOMPARE(limits[0].high, std::optional(253.0));
        QCOMPARE(limits[1].low, std::optional<double>());
        QCOMPARE(limits[1].high, std::optional(16.0));
        QVERIFY(!limits[5].any());
        QCOMPARE(limitsText(limits), std::string("voltage_V=207.0:253.0;current_A=:16.0"));
    }

    void aValueThatCannotBeReadBackIsLeftOut_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        for (const char* speed : {"0", "fast", "4000001"}) {
            QTest::addRow("speed %s", speed) << "baudRate" << speed;
        }
        for (const char* period : {"-1", "1.5", "x"}) {
            QTest::addRow("period %s", period) << "periodSeconds" << period;
        }
        QTest::addRow("screen") << "screen"
                                << "Nowhere";
        for (const char* flags : {"12", "1101", "1x1"}) {
            QTest::addRow("flags %s", flags) << "fresnelShown" << flags;
        }
    }

    void aValueThatCannotBeReadBackIsLeftOut() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir folder;
        QSettings settings(folder.filePath("kelvaro.ini"), QSettings::IniFormat);
        settings.setValue(key, value);
        const RememberedSettings read = readSettings(settings);
        QVERIFY(!read.baudRate && !read.periodSeconds && !read.screen && !read.fresnelShown);
    }

    // The next run starts where this one ended: the port chosen first, the speed, the period,
    // the flags, the screen and the window's geometry.
    void theNextRunStartsWhereThisOneEnded() {
        FresnelShowFlags flags;
        test::UiTestEnvironment ending;
        ending.selected.rememberedPortName = "/dev/ttyUSB1";
        ending.selected.chosenBaudRate = 9600;
        ending.selected.periodSeconds = 7;
        flags.showPhase2 = false;
        MyHomePage page(ending.environment);
        page.chooseEntry(BodyKind::graphs);
        page.setGeometry(40, 50, 1100, 700);
        const RememberedSettings left = settingsOf(ending.selected, flags, page);

        FresnelShowFlags nextFlags;
        test::UiTestEnvironment next;
        applyBeforeWindow(left, next.selected, nextFlags);
        QCOMPARE(next.selected.chosenBaudRate, std::optional(9600));
        QCOMPARE(next.selected.periodSeconds, std::int64_t{7});
        QVERIFY(nextFlags.showPhase1 && !nextFlags.showPhase2 && nextFlags.showPhase3);
        MyHomePage nextPage(next.environment);
        applyToWindow(left, nextPage);
        QCOMPARE(nextPage.currentBody()->kind(), BodyKind::graphs);
        // The size left, on the screens there are (the test's screen is smaller than a laptop's),
        // with room for the frame that a window manager adds once the window is shown.
        const QSize available =
            QGuiApplication::primaryScreen()->availableGeometry().size().shrunkBy(estimatedFrame);
        QCOMPARE(nextPage.size(), QSize(1100, 700).boundedTo(available));
        nextPage.chooseEntry(BodyKind::connection);
        const auto* connection = qobject_cast<Connection*>(nextPage.currentBody());
        QCOMPARE(connection->portList()->currentText(), QString("/dev/ttyUSB1"));
        QVERIFY(connection->errorLine()->isHidden());
    }

    // A geometry stored on a larger or a missing monitor, or made up, opens a window on the
    // screen there is, no larger than it (a window of 32767 × 32767 took 1.43 GB).
    void aStoredGeometryIsFittedToTheScreens() {
        test::UiTestEnvironment ending;
        MyHomePage page(ending.environment);
        page.setGeometry(30000, -5000, 32767, 32767);
        RememberedSettings left = settingsOf(ending.selected, FresnelShowFlags{}, page);

        test::UiTestEnvironment next;
        MyHomePage nextPage(next.environment);
        applyToWindow(left, nextPage);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize room = available.size().shrunkBy(estimatedFrame);
        QCOMPARE(nextPage.size(), room);
        QCOMPARE(nextPage.frameGeometry().topLeft(), available.topLeft());

        // The first start, with nothing stored, fits its default size to the screen too.
        test::UiTestEnvironment first;
        MyHomePage firstPage(first.environment);
        applyToWindow(RememberedSettings{}, firstPage);
        QCOMPARE(firstPage.size(), QSize(1280, 720).boundedTo(room));
    }

    // A period longer than a day was typed by mistake: the first poll would not come for longer
    // than anyone waits.
    void aRememberedPeriodOverADayIsLeftOut() {
        QTemporaryDir folder;
        QSettings settings(folder.filePath("kelvaro.ini"), QSettings::IniFormat);
        settings.setValue("periodSeconds", "86400");
        QCOMPARE(readSettings(settings).periodSeconds, std::optional<std::int64_t>(86400));
        settings.setValue("periodSeconds", "86401");
        QCOMPARE(readSettings(settings).periodSeconds, std::nullopt);
    }

    // Windows lists its COM ports in no order a user reads: the list shows COM2 before COM10,
    // and COM10 used last time is written, read back and chosen again as it is.
    void aComPortPastNineIsListedInOrderAndChosenAgain() {
        test::UiTestEnvironment ending;
        ending.backend.names = {"COM10", "COM2", "COM1"};
        ending.selected.rememberedPortName = "COM10";
        MyHomePage page(ending.environment);
        QTemporaryDir folder;
        QSettings settings(folder.filePath("kelvaro.ini"), QSettings::IniFormat);
        writeSettings(settings, settingsOf(ending.selected, FresnelShowFlags{}, page));

        test::UiTestEnvironment next;
        next.backend.names = ending.backend.names;
        QSettings again(folder.filePath("kelvaro.ini"), QSettings::IniFormat);
        FresnelShowFlags flags;
        applyBeforeWindow(readSettings(again), next.selected, flags);
        Connection screen(next.environment);
        QStringList listed;
        for (int i = 0; i < screen.portList()->count(); ++i) {
            listed << screen.portList()->itemText(i);
        }
        QCOMPARE(listed, QStringList({"COM1", "COM2", "COM10"}));
        QCOMPARE(screen.portList()->currentText(), QString("COM10"));
        QVERIFY(screen.errorLine()->isHidden());
    }

    void aRememberedPortThatIsNotThereIsSaid() {
        test::UiTestEnvironment env;
        env.selected.rememberedPortName = "/dev/ttyACM0";
        Connection screen(env.environment);
        QCOMPARE(screen.portList()->currentText(), QString("/dev/ttyUSB0"));
        QCOMPARE(screen.errorLine()->text(),
                 QString("/dev/ttyACM0, the port used last time, is not there"));
        QVERIFY(!screen.errorLine()->isHidden());
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::RememberedSettingsTest>(argc, argv);
}

#include "remembered_settings_test.moc"
