// The window from the keyboard: Return, Enter and Space press the focused button, Space pauses
// only where no control takes it, the focus mark is painted with enough contrast, the quit
// dialog's default button and its words on a recording, and the order of Tab on every screen.
#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cmath>

#include "about_box.h"
#include "app_bar.h"
#include "bodies/connection.h"
#include "bodies/fresnel_body.h"
#include "bodies/fresnel_painter.h"
#include "bodies/limits_dialog.h"
#include "bodies/trends_view.h"
#include "drawer.h"
#include "frames_text.h"
#include "my_home_page.h"
#include "publish_dialog.h"
#include "qt_text.h"
#include "ui_style.h"
#include "ui_test_environment.h"
#include "views/quit_texts.h"

namespace kelvaro::ui {

namespace {

// WCAG 2.x: the relative luminance of a colour, and the contrast of two.
double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A focus stop named as the user reads it.
QString stopName(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        const QString text = button->text().isEmpty() ? button->toolTip() : button->text();
        return text;
    }
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    if (combo == nullptr) {
        combo = qobject_cast<const QComboBox*>(widget->parentWidget());  // its editable field
    }
    if (combo != nullptr) {
        return "list " + combo->currentText();
    }
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
        return "field " + field->placeholderText();
    }
    const QString name = widget->accessibleName();
    return name.isEmpty() ? QString(widget->metaObject()->className()) : name;
}

// The stops Tab (or Shift+Tab) reaches from the focus given, once round.
QStringList walk(QWidget& start, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QStringList names;
    QWidget* first = nullptr;
    for (int i = 0; i < 60; ++i) {
        QWidget* focus = start.window()->focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &start, Qt::Key_Tab, modifiers);
        focus = start.window()->focusWidget();
        if (focus == nullptr || focus == first) {
            break;
        }
        if (first == nullptr) {
            first = focus;
        }
        names << stopName(focus) + (focus->isVisible() ? "" : " (hidden)");
    }
    return names;
}

// The stops Tab reaches in the window, once round, from its focus (the first of them).
QList<QWidget*> walkedStops(QWidget& window) {
    QList<QWidget*> stops;
    if (window.focusWidget() != nullptr) {
        stops << window.focusWidget();
    }
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(window.focusWidget() != nullptr ? window.focusWidget() : &window,
                        Qt::Key_Tab);
        QWidget* focus = window.focusWidget();
        if (focus == nullptr || (!stops.isEmpty() && focus == stops.front())) {
            break;
        }
        stops << focus;
    }
    return stops;
}

// Whether b comes after a as a page reads: on the same line further right, or on a line below.
bool readsBefore(const QWidget& a, const QWidget& b) {
    const QRect first(a.mapToGlobal(QPoint(0, 0)), a.size());
    const QRect second(b.mapToGlobal(QPoint(0, 0)), b.size());
    const bool sameLine =
        second.center().y() >= first.top() && second.center().y() <= first.bottom();
    return sameLine ? second.left() > first.left() : second.top() > first.top();
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    // Return, Enter and Space press the button that has the focus; none of them pauses.
    void theFocusedButtonTakesReturnEnterAndSpace_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void theFocusedButtonTakesReturnEnterAndSpace() {
        QFETCH(int, key);
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto* connection = qobject_cast<Connection*>(page.currentBody());
        QTRY_VERIFY_WITH_TIMEOUT(!connection->speedList()->currentText().isEmpty(),
                                 test::eventTimeoutMs);  // the configuration is read
        const QList<QAbstractButton*> buttons{
            page.appBar()->drawerButton(), connection->rescanButton(), connection->connectButton()};
        for (QAbstractButton* button : buttons) {
            if (page.drawer()->isVisible()) {
                page.drawer()->close();
            }
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            button->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), button);
            QTest::keyClick(button, static_cast<Qt::Key>(key));
            QVERIFY2(clicked.count() == 1, qPrintable(stopName(button)));
            QVERIFY(!page.pauseAction()->isChecked());
        }
        QVERIFY(env.selected.isConnected);
        QCOMPARE(page.appBar()->statusLine()->text().startsWith("Paused"), false);
        // The focus goes from the button that went to the one that undoes it, and back.
        QCOMPARE(QApplication::focusWidget(), connection->disconnectButton());
        QTest::keyClick(connection->disconnectButton(), static_cast<Qt::Key>(key));
        QVERIFY(!env.selected.isConnected);
        QCOMPARE(QApplication::focusWidget(), connection->connectButton());
    }

    // Space pauses when the focus is on no control that takes it: the window's ground, a chart.
    void spaceOnTheGroundPauses() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QCOMPARE(QApplication::focusWidget(), page.centralWidget());  // at start
        QTest::keyClick(page.centralWidget(), Qt::Key_Space);
        QVERIFY(page.pauseAction()->isChecked());
        QTest::keyClick(page.centralWidget(), Qt::Key_Space);
        QVERIFY(!page.pauseAction()->isChecked());

        page.chooseEntry(BodyKind::trends);
        auto* chart = page.currentBody()->findChild<TrendsView*>();
        QVERIFY(chart != nullptr);
        chart->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), chart);
        QTest::keyClick(chart, Qt::Key_Space);
        QVERIFY(page.pauseAction()->isChecked());

        // A list takes Space for itself: the window stays as it was.
        auto* list = page.currentBody()->findChild<QComboBox*>();
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(page.pauseAction()->isChecked());
        QTest::keyClick(list, Qt::Key_Escape);
    }

    // The ring round a focused orange button: dark, 2 px, with at least 3:1 against the orange
    // inside it and the ground outside it, and absent without the focus.
    void theFocusMarkIsPaintedWithContrast() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.resize(1024, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        test::settleLayout(page);
        auto* connection = qobject_cast<Connection*>(page.currentBody());
        QPushButton* rescan = connection->rescanButton();
        const int middle = rescan->height() / 2;
        const QImage unfocused = rescan->grab().toImage();
        QCOMPARE(unfocused.pixelColor(0, middle), orange);

        rescan->setFocus(Qt::TabFocusReason);
        test::settleLayout(page);
        const QImage focused = rescan->grab().toImage();
        for (int x = 0; x < focusRingWidth; ++x) {
            QCOMPARE(focused.pixelColor(x, middle), focusMarkColor);
            QCOMPARE(focused.pixelColor(rescan->width() - 1 - x, middle), focusMarkColor);
        }
        const QColor inside = focused.pixelColor(focusRingWidth + 1, middle);
        QCOMPARE(inside, orange);
        const QImage window = page.grab().toImage();
        const QPoint beside = rescan->mapTo(&page, QPoint(-2, middle));
        const QColor ground = window.pixelColor(beside);
        QVERIFY2(contrast(focusMarkColor, inside) >= 3.0,
                 qPrintable(QString::number(contrast(focusMarkColor, inside))));
        QVERIFY2(contrast(focusMarkColor, ground) >= 3.0, qPrintable(ground.name()));

        // On the dark bar, the mark is white.
        QToolButton* menu = page.appBar()->drawerButton();
        menu->setFocus(Qt::TabFocusReason);
        const QImage bar = menu->grab().toImage();
        QCOMPARE(bar.pixelColor(0, menu->height() / 2), focusMarkOnDarkColor);
        QVERIFY(contrast(focusMarkOnDarkColor, appBarColor) >= 3.0);
    }

    // "No" is the default button as the dialog opens, drawn so, and Return presses it; while a
    // recording runs the dialog says so and what quitting does to it.
    void theQuitDialogShowsItsDefaultAndTheRecording() {
        test::UiTestEnvironment env;
        QTemporaryDir folder;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.close();
        QVERIFY(page.quitDialog());
        QVERIFY(QTest::qWaitForWindowActive(page.quitDialog()));
        QVERIFY(!page.quitDialog()->recordingNote()->isVisible());
        QPushButton* no = page.quitDialog()->noButton();
        QPushButton* yes = page.quitDialog()->yesButton();
        QVERIFY(no->isDefault());
        QCOMPARE(page.quitDialog()->focusWidget(), no);
        const int middle = no->height() / 2;
        QCOMPARE(no->grab().toImage().pixelColor(0, middle), focusMarkColor);
        QCOMPARE(yes->grab().toImage().pixelColor(0, middle), orange);
        QCOMPARE(walk(*page.quitDialog()), (QStringList{"Yes", "No"}));
        QCOMPARE(walk(*page.quitDialog(), Qt::ShiftModifier), (QStringList{"No", "Yes"}));
        no->setFocus(Qt::TabFocusReason);
        QTest::keyClick(no, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!page.quitDialog(), test::eventTimeoutMs);
        QVERIFY(page.isVisible());

        const QString path = folder.filePath("kelvaroReadings-2024-05-02 14.03.csv");
        QVERIFY(page.startRecording(path));
        page.close();
        QVERIFY(page.quitDialog());
        QLabel* note = page.quitDialog()->recordingNote();
        QVERIFY(note->isVisibleTo(page.quitDialog()));
        QCOMPARE(note->text(),
                 qtext(recordingAtQuitText("kelvaroReadings-2024-05-02 14.03.csv", 0)));
        QTest::mouseClick(page.quitDialog()->yesButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page.isVisible(), test::eventTimeoutMs);
        QVERIFY(!page.recording().recording());
        QVERIFY(QFileInfo(path).size() > 0);  // the header, kept
    }

    // Every dialog: Tab reaches each of its controls once, in the order they read, top to
    // bottom and left to right; Shift+Tab goes back the same way.
    void tabFollowsTheReadingOrderInEveryDialog() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        LimitsDialog limits(QuantityLimits{}, &page);
        PublishDialog* publish = page.askWhereToPublish();
        AboutBox about(env.environment, &page);
        const QList<std::pair<QString, QWidget*>> dialogs{
            {"Limits", &limits}, {"Publish", publish}, {"About", &about}};
        for (const auto& [name, dialog] : dialogs) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            test::settleLayout(*dialog);
            const QList<QWidget*> stops = walkedStops(*dialog);
            QVERIFY2(stops.size() >= 2, qPrintable(name));
            for (qsizetype i = 1; i < stops.size(); ++i) {
                QVERIFY2(readsBefore(*stops[i - 1], *stops[i]),
                         qPrintable(name + ": " + stopName(stops[i - 1]) + " then " +
                                    stopName(stops[i])));
            }
            QStringList forth;
            for (const QWidget* stop : stops) {
                forth << stopName(stop);
            }
            QStringList back = walk(*dialog, Qt::ShiftModifier);
            std::reverse(back.begin(), back.end());
            QCOMPARE(back, forth);
            dialog->close();  // the Publish dialog goes with it
        }
    }

    // Tab from the window's ground goes through the bar, then the screen, as they read; Shift+Tab
    // goes back the same way; every stop is shown.
    void tabFollowsTheReadingOrderOnEveryScreen_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("stops");
        const QStringList bar{"Open the menu", "Pause"};
        QTest::newRow("Connection") << int(BodyKind::connection)
                                    << bar + QStringList{"list /dev/ttyUSB0", "list 115200",
                                                         "Connect", "Rescan", "field 1"};
        QTest::newRow("Data") << int(BodyKind::data) << bar + QStringList{"list All Phases"};
        QTest::newRow("Graphs") << int(BodyKind::graphs) << bar + QStringList{"list Phase 1"};
        QTest::newRow("Fresnel") << int(BodyKind::fresnel) << bar;
        QTest::newRow("Trends") << int(BodyKind::trends)
                                << bar + QStringList{"list Reactive power", "Follow", "Limits…",
                                                     "Save image…", "kelvaro::ui::TrendsView"};
        QTest::newRow("Debug") << int(BodyKind::debug) << bar + QStringList{"Yes", "save CSV file"};
    }
    void tabFollowsTheReadingOrderOnEveryScreen() {
        QFETCH(int, kind);
        QFETCH(QStringList, stops);
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.resize(1024, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.chooseEntry(static_cast<BodyKind>(kind));
        test::settleLayout(page);
        page.centralWidget()->setFocus();
        QStringList reached = walk(page);
        for (QString& name : reached) {
            name = name.section(" (", 0, 0);  // the save button's folder is the machine's
        }
        QCOMPARE(reached, stops);
        QStringList back = walk(page, Qt::ShiftModifier);  // from the first stop
        for (QString& name : back) {
            name = name.section(" (", 0, 0);
        }
        QStringList reversed(stops.rbegin(), stops.rend());
        QCOMPARE(back, reversed);
    }

    // The drawer opens on the entry of the screen shown; Tab goes round its entries, commands and
    // About, never to the screen under it; Escape gives the focus back.
    void tabGoesRoundTheDrawer() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.appBar()->drawerButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.appBar()->drawerButton(), Qt::Key_Return);
        QVERIFY(page.drawer()->isVisible());
        QCOMPARE(QApplication::focusWidget(), page.drawer()->entryButton(BodyKind::connection));
        QCOMPARE(walk(page), (QStringList{"Open recording…", "Save trace CSV", "Record…",
                                          "Publish…", "Pause", "Quit", "About", "Data", "Graphs",
                                          "Fresnel Diagram", "Debug", "Trends", "Connection"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!page.drawer()->isVisible());
        QCOMPARE(QApplication::focusWidget(), page.appBar()->drawerButton());
        // An entry pressed with Return shows its screen.
        QTest::keyClick(page.appBar()->drawerButton(), Qt::Key_Space);
        QVERIFY(page.drawer()->isVisible());
        page.drawer()->entryButton(BodyKind::data)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.drawer()->entryButton(BodyKind::data), Qt::Key_Return);
        QCOMPARE(page.currentBody()->kind(), BodyKind::data);
    }

    // The Fresnel screen's check boxes, drawn by the tool itself, take Space as any check box:
    // it ticks or clears the box and leaves the window unpaused; Tab reaches the three. Last: the
    // frame it reads stays in the process's trace, which the Debug screen shows.
    void theFresnelCheckBoxesTakeSpace() {
        test::UiTestEnvironment env;
        env.selected.periodSeconds = 0;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        env.connectPort();
        env.backend.log->incoming = test::starFrameText;
        QTRY_VERIFY_WITH_TIMEOUT(!page.phases().phase1.empty(), test::eventTimeoutMs);
        page.chooseEntry(BodyKind::fresnel);
        auto* fresnel = qobject_cast<Fresnelbody*>(page.currentBody());
        fresnel->tick();
        test::settleLayout(page);
        PhaseCheckBox* box = fresnel->checkBox(2);
        QVERIFY(box->isVisible());
        const bool before = box->isChecked();
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(box->isChecked(), !before);
        QVERIFY(!page.pauseAction()->isChecked());
        QTest::keyClick(box, Qt::Key_Space);  // as it was, for the tests after
        QCOMPARE(box->isChecked(), before);

        page.centralWidget()->setFocus();
        const QStringList stops = walk(page);
        QCOMPARE(stops.mid(0, 2), (QStringList{"Open the menu", "Pause"}));
        QCOMPARE(stops.count("kelvaro::ui::PhaseCheckBox"), 3);
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::KeyboardTest>(argc, argv);
}

#include "keyboard_test.moc"
