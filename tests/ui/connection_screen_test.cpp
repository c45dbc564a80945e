// The Connection screen against a scripted serial layer.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "bodies/connection.h"
#include "ui_style.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

// Each test builds its own UiTestEnvironment, so none counts on what another left behind. The
// screen is made on env.environment and worked as a user would, by clicks, keys and emitted combo
// box signals. Results are read back from the widgets, from env.selected and from the calls logged
// by the scripted port. Port names and failures are set on env.backend before the step that reads
// them, which for the first list of ports is the constructor. Qt Test finds the private slots by
// itself, so a new test needs no registering.
class ConnectionScreenTest : public QObject {
    Q_OBJECT

  private slots:
    // No turn of the event loop comes between the constructor and the checks: they hold for the
    // screen as built, before the queued reading of the configuration.
    void showsTheFirstPortFoundReadyToConnect() {
        test::UiTestEnvironment env;
        Connection screen(env.environment);
        QCOMPARE(screen.portList()->count(), 2);
        QCOMPARE(screen.portList()->currentText(), QString("/dev/ttyUSB0"));
        QVERIFY(screen.connectButton()->isEnabled());
        QVERIFY(screen.rescanButton()->isEnabled());
        QCOMPARE(screen.periodField()->text(), QString("1"));
        QVERIFY(findLabel(screen, "s"));
        QVERIFY(screen.periodField()->hasFrame());
        QVERIFY(findLabel(screen, "Select the Port Coms on wich the Kelvaro is connected :"));
        QVERIFY(findLabel(screen, "Enter the number of seconds for a refresh of the data :"));
        QVERIFY(screen.errorLine()->isHidden());
    }

    void connectDisablesItselfAndAChoiceOrRescanEnablesItAgain() {
        test::UiTestEnvironment env;
        Connection screen(env.environment);
        QTest::qWait(0);  // the configuration is read as its own event
        QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
        QVERIFY(env.selected.isConnected);
        QVERIFY(!screen.connectButton()->isEnabled());
        test::saveScreenshot(screen, "connection-connected");

        // A combo box sends activated when the user picks an entry, even the current one, whereas
        // currentIndexChanged would stay silent here. Code that moves the index sends no
        // activated, so the test emits it itself.
        emit screen.portList()->activated(0);  // the same name again
        QVERIFY(!env.selected.isConnected);
        QVERIFY(screen.connectButton()->isEnabled());

        // Connected once more, so that the Rescan has a connection to close; without this click
        // the check below would pass on the state the choice left.
        QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
        QTest::mouseClick(screen.rescanButton(), Qt::LeftButton);
        QVERIFY(!env.selected.isConnected);
        QVERIFY(screen.connectButton()->isEnabled());
    }

    // The line speed starts at the configuration file's; a speed chosen from the list or typed
    // is the one "Connect" uses, and a connected port takes it at once. A speed that breaks the
    // file's rule is refused with its words, and the speed in use comes back.
    void theSpeedShownIsTheSpeedUsed() {
        test::UiTestEnvironment env;
        Connection screen(env.environment);
        QTest::qWait(0);
        QCOMPARE(screen.speedList()->currentText(), QString("115200"));
        // On an editable combo box this changes just the text, so the signal of a choice follows
        // by hand. findText gives -1 for a speed that is not in the list, hence 9600 has to be one
        // of its entries.
        screen.speedList()->setCurrentText("9600");
        emit screen.speedList()->activated(screen.speedList()->findText("9600"));
        QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
        QCOMPARE(env.backend.log->calls.back(), std::string("configure /dev/ttyUSB0 9600"));

        QTest::mouseClick(screen.disconnectButton(), Qt::LeftButton);
        // Setting the text from code sends neither activated nor editingFinished, and a screen
        // that is not shown loses no focus. Connect must therefore read the edit text itself, or
        // the port would be configured at 9600 again.
        screen.speedList()->setEditText("250000");  // typed, and "Connect" pressed at once
        QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
        QCOMPARE(env.backend.log->calls.back(), std::string("configure /dev/ttyUSB0 250000"));

        // 0 is the first value below the range of 1 to 4000000. The port stays connected at 250000
        // through the refusal, so a mistyped speed does not cost the user the connection.
        screen.speedList()->setEditText("0");
        emit screen.speedList()->lineEdit()->editingFinished();
        QCOMPARE(screen.errorLine()->text(),
                 QString("Cannot use this speed: the line speed must be a whole number from 1 to "
                         "4000000, not \"0\""));
        QCOMPARE(screen.speedList()->currentText(), QString("250000"));
        QVERIFY(env.selected.isConnected);

        // The new screen shows 250000 and not the file's 115200: the speed in use outlives the
        // widgets, in what the two screens share.
        Connection later(env.environment);  // the screen shown again
        QCOMPARE(later.speedList()->currentText(), QString("250000"));
    }

    void disconnectShowsWhileConnectedAndClosesThePort() {
        test::UiTestEnvironment env;
        Connection screen(env.environment);
        QTest::qWait(0);
        // isHidden is asked, not isVisible: the screen itself is never shown in this test, and a
        // child of an unshown window is not visible whatever its own state.
        QVERIFY(screen.disconnectButton()->isHidden());
        QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
        QVERIFY(!screen.disconnectButton()->isHidden());
        QTest::mouseClick(screen.disconnectButton(), Qt::LeftButton);
        QVERIFY(!env.selected.isConnected);
        // That "close" is the last call also tells that the port object still exists at this
        // point, since its destructor would log "free /dev/ttyUSB0" after it.
        QCOMPARE(env.backend.log->calls.back(), std::string("close /dev/ttyUSB0"));
        QVERIFY(screen.disconnectButton()->isHidden());
        QVERIFY(screen.connectButton()->isEnabled());
    }

    // The chosen name is kept apart from the list's current entry. The constructor chose
    // /dev/ttyUSB0; after the Rescan the list holds just /dev/ttyUSB1, yet Connect still opens
    // /dev/ttyUSB0, which the scripted layer lets it do although the name is no longer listed.
    void aNameGoneAfterARescanStaysChosenWithNoEntryShown() {
        test::UiTestEnvironment env;
        Connection screen(env.environment);
        env.backend.names = {"/dev/ttyUSB1"};
        QTest::mouseClick(screen.rescanButton(), Qt::LeftButton);
        QCOMPARE(screen.portList()->count(), 1);
        // An index of 0 would show /dev/ttyUSB1 while Connect opens /dev/ttyUSB0.
        QCOMPARE(screen.portList()->currentIndex(), -1);
        QTest::qWait(0);
        QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
        QCOMPARE(env.backend.log->calls.back(), std::string("configure /dev/ttyUSB0 115200"));
    }

    void aFailedConnectIsOneLineUntilTheNextAction() {
        test::UiTestEnvironment env;
        // The backend hands this refusal to the port when it makes it, and open() then throws
        // "Permission denied" with the number 13.
        env.backend.refusingOpen = {"/dev/ttyUSB0"};
        Connection screen(env.environment);
        QTest::qWait(0);
        QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
        QVERIFY(!env.selected.isConnected);
        QVERIFY(screen.connectButton()->isEnabled());
        QVERIFY(!screen.errorLine()->isHidden());
#ifdef _WIN32
        // Windows words its own error numbers, and 13 is none of a refused port's.
        QCOMPARE(screen.errorLine()->text(),
                 QString("Cannot connect to /dev/ttyUSB0: Permission denied"));
#else
        // 13 is EACCES here, and the advice about the group is added to the driver's own words.
        QCOMPARE(
            screen.errorLine()->text(),
            QString("Cannot connect to /dev/ttyUSB0: Permission denied. The user must be in the "
                    "group that owns the device (usually dialout), then log in again"));
#endif
        test::saveScreenshot(screen, "connection-refused");
        QTest::mouseClick(screen.rescanButton(), Qt::LeftButton);
        QVERIFY(screen.errorLine()->isHidden());
    }

    void connectWithoutAConfigurationSaysWhy() {
        test::UiTestEnvironment env;
        env.environment.configFile = "/nonexistent/assets/config.json";
        Connection screen(env.environment);
        QTest::qWait(0);
        QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
        QVERIFY(!env.selected.isConnected);
        // Only the path is looked for, so the reader's wording may change; on a failure the whole
        // line is printed.
        QVERIFY2(screen.errorLine()->text().contains("/nonexistent/assets/config.json"),
                 qPrintable(screen.errorLine()->text()));
    }

    void withoutPortsTheListSaysSoAndConnectWaitsForARescan() {
        test::UiTestEnvironment env;
        // Emptied before the screen is made, because the constructor already lists the ports.
        env.backend.names.clear();
        Connection screen(env.environment);
        QCOMPARE(screen.portList()->placeholderText(), QString("No serial port found"));
        QVERIFY(!screen.connectButton()->isEnabled());
        env.backend.names = {"/dev/ttyACM0"};
        QTest::mouseClick(screen.rescanButton(), Qt::LeftButton);
        // With no name chosen so far, the first port found is taken. This differs from a Rescan
        // that loses a chosen name, where the old choice stays.
        QCOMPARE(screen.portList()->currentText(), QString("/dev/ttyACM0"));
        QVERIFY(screen.connectButton()->isEnabled());
    }

    // A library found only by a later Rescan: the configuration is read then, so that Connect
    // has its speed, and the period field works.
    void aRescanThatFindsTheLibraryReadsTheConfiguration() {
        test::UiTestEnvironment env;
        // While this is set, portNames() throws instead of returning an empty list, so the screen
        // has an error to show and not merely no ports.
        env.backend.libraryMissing = true;
        Connection screen(env.environment);
        QTest::qWait(0);
        QVERIFY(!screen.errorLine()->isHidden());
        QVERIFY(!screen.connectButton()->isEnabled());
        env.backend.libraryMissing = false;
        QTest::mouseClick(screen.rescanButton(), Qt::LeftButton);
        QCOMPARE(screen.periodField()->text(), QString("1"));
        // No wait stands between the Rescan and this click: the Rescan itself must have read the
        // configuration, or Connect would have no speed to use.
        QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
        QVERIFY2(env.selected.isConnected, qPrintable(screen.errorLine()->text()));
    }

    // An empty list disables Connect even though a name had been chosen, while a list that holds
    // some other port leaves it enabled.
    void aRescanThatFindsNoPortDisablesConnect() {
        test::UiTestEnvironment env;
        Connection screen(env.environment);
        env.backend.names.clear();
        QTest::mouseClick(screen.rescanButton(), Qt::LeftButton);
        QCOMPARE(screen.portList()->placeholderText(), QString("No serial port found"));
        QVERIFY(!screen.connectButton()->isEnabled());
    }

    // Port names and library messages are shown as they are, never read as markup.
    void theErrorLineIsPlainText() {
        test::UiTestEnvironment env;
        env.backend.names = {"<b>COM3</b>"};
        env.backend.refusingOpen = {"<b>COM3</b>"};
        Connection screen(env.environment);
        QTest::qWait(0);
        QTest::mouseClick(screen.connectButton(), Qt::LeftButton);
        // The format needs its own check: text() returns the same characters whether the label
        // draws them as they are or as bold.
        QCOMPARE(screen.errorLine()->textFormat(), Qt::PlainText);
        QVERIFY(screen.errorLine()->text().startsWith("Cannot connect to <b>COM3</b>: "));
    }

    void thePeriodFieldTakesDigitsOnlyAndAnEmptyFieldKeepsThePeriod() {
        test::UiTestEnvironment env;
        Connection screen(env.environment);
        screen.periodField()->clear();
        // Of these seven characters the field keeps the digits alone: "a", the space, "-", "+" and
        // "x" are dropped, which leaves "15" and not -5 or an error.
        QTest::keyClicks(screen.periodField(), "a1 -5+x");
        QCOMPARE(screen.periodField()->text(), QString("15"));
        QTest::keyClick(screen.periodField(), Qt::Key_Return);
        QCOMPARE(env.selected.periodSeconds, std::int64_t{15});
        QCOMPARE(screen.periodField()->text(), QString("15"));
        screen.periodField()->clear();
        QTest::keyClick(screen.periodField(), Qt::Key_Return);
        QCOMPARE(screen.periodField()->text(), QString("15"));
        screen.periodField()->clear();
        // 0 is a valid period, not a sign for "none set": the empty field that follows must bring
        // back 0, not 15 or the starting 1.
        QTest::keyClicks(screen.periodField(), "0");
        QTest::keyClick(screen.periodField(), Qt::Key_Return);
        QCOMPARE(env.selected.periodSeconds, std::int64_t{0});
        screen.periodField()->clear();
        QTest::keyClick(screen.periodField(), Qt::Key_Return);
        QCOMPARE(env.selected.periodSeconds, std::int64_t{0});
        QCOMPARE(screen.periodField()->text(), QString("0"));
    }

    // The field always shows the period in effect: a value typed is applied when the user goes
    // elsewhere, without Enter, and one too large to hold gives way to the period in effect.
    void thePeriodFieldShowsThePeriodInEffect() {
        test::UiTestEnvironment env;
        Connection screen(env.environment);
        screen.show();
        // Focus moves between widgets only in an active window, and the loss of focus is what
        // applies the typed value below.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        screen.periodField()->setFocus(Qt::MouseFocusReason);
        screen.periodField()->clear();
        QTest::keyClicks(screen.periodField(), "7");
        screen.portList()->setFocus(Qt::MouseFocusReason);
        QCOMPARE(env.selected.periodSeconds, std::int64_t{7});

        screen.periodField()->setFocus(Qt::MouseFocusReason);
        screen.periodField()->clear();
        // Twenty nines exceed the largest 64-bit signed value, 9223372036854775807, which has
        // nineteen digits. The period must stay 7, neither wrapped round nor clipped to the
        // maximum.
        QTest::keyClicks(screen.periodField(), "99999999999999999999");
        QTest::keyClick(screen.periodField(), Qt::Key_Return);
        QCOMPARE(env.selected.periodSeconds, std::int64_t{7});
        QCOMPARE(screen.periodField()->text(), QString("7"));

        screen.periodField()->clear();
        QTest::keyClicks(screen.periodField(), "12");
        // The field still has the focus and no Enter was pressed, so this call alone has to apply
        // the 12.
        screen.aboutToLeave();  // another screen is chosen
        QCOMPARE(env.selected.periodSeconds, std::int64_t{12});
    }

    void comingBackWhileConnectedShowsTheConnectedPort() {
        test::UiTestEnvironment env;
        {
            // The inner block destroys the first screen before the second is made, so the
            // connection has to survive without any widget that started it.
            Connection first(env.environment);
            QTest::qWait(0);
            // The second port is chosen because a screen that merely took the first name again
            // would show /dev/ttyUSB0 and fail.
            emit first.portList()->activated(1);
            QTest::mouseClick(first.connectButton(), Qt::LeftButton);
        }
        Connection again(env.environment);
        QCOMPARE(again.portList()->currentText(), QString("/dev/ttyUSB1"));
        QVERIFY(!again.connectButton()->isEnabled());
    }

  private:
    // Finds a label at any depth by its whole text, so "s" does not match a longer sentence that
    // contains it. Gives nullptr when there is none, which fails the caller's QVERIFY.
    static QLabel* findLabel(QWidget& screen, const QString& text) {
        for (auto* label : screen.findChildren<QLabel*>()) {
            if (label->text() == text) {
                return label;
            }
        }
        return nullptr;
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::ConnectionScreenTest>(argc, argv);
}

#include "connection_screen_test.moc"
