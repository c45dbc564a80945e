// The window: screen switching, the acquisition timer, the drawer and the quit confirmation.
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <limits>

#include "acquisition/frame_parser.h"
#include "app_bar.h"
#include "bodies/connection.h"
#include "bodies/data_body.h"
#include "bodies/debug_body.h"
#include "bodies/fresnel_body.h"
#include "bodies/graph_body.h"
#include "bodies/graph_widget.h"
#include "child_process.h"
#include "classes/tempo_data.h"
#include "drawer.h"
#include "file_size_limit.h"
#include "frames_text.h"
#include "my_home_page.h"
#include "ui_style.h"
#include "ui_test_environment.h"
#include "views/readings_csv.h"

namespace kelvaro::ui {

// Counts the paints of scroll bars and charts: a screen waiting for its first frame shows
// neither.
struct WaitingScreenPaints : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A chart paints in its view port.
        if (event->type() == QEvent::Paint &&
            (qobject_cast<QScrollBar*>(watched) != nullptr ||
             qobject_cast<GraphWidget*>(watched->parent()) != nullptr)) {
            ++count;
        }
        return false;
    }
};

class HomePageTest : public QObject {
    Q_OBJECT

  private slots:
    // The drawer's logo is made at the screen's own pixels, so that it is sharp at 150 % and
    // 200 % scaling (ctest runs this case at 200 % too).
    void theDrawersLogoIsMadeAtTheScreensPixels() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        const QLabel* logo = nullptr;
        for (const QLabel* label : page.drawer()->findChildren<QLabel*>()) {
            logo = label->pixmap().isNull() ? logo : label;
        }
        QVERIFY(logo != nullptr);
        const QPixmap shown = logo->pixmap();
        QCOMPARE(shown.devicePixelRatio(), logo->devicePixelRatioF());
        const QSizeF logical = QSizeF(shown.size()) / shown.devicePixelRatio();
        QVERIFY(logical.width() <= logo->width() + 0.5 && logical.height() <= logo->height() + 0.5);
        QVERIFY(std::max(logical.width(), logical.height()) >= logo->width() - 1);
    }

    void startsOnTheConnectionScreen() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        QCOMPARE(page.bodyName(), QString("Connection"));
        QCOMPARE(page.currentBody()->kind(), BodyKind::connection);
    }

    void theSameKindKeepsItsScreenAnotherKindStartsAFreshOne() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        const QPointer<Body> connection = page.currentBody();
        page.chooseEntry(BodyKind::connection);
        QCOMPARE(page.currentBody(), connection.data());

        page.chooseEntry(BodyKind::data);
        QVERIFY(connection.isNull());
        const QPointer<DataBody> data = qobject_cast<DataBody*>(page.currentBody());
        QVERIFY(data);
        emit data->phaseList()->activated(2);
        page.chooseEntry(BodyKind::data);
        QCOMPARE(page.currentBody(), data.data());
        QCOMPARE(page.bodyName(), QString("DataBody"));
        QCOMPARE(data->state().selectedPhase, std::string("Phase 2"));

        page.chooseEntry(BodyKind::graphs);
        QCOMPARE(page.bodyName(), QString("graph_body"));
        QVERIFY(data.isNull());
        page.chooseEntry(BodyKind::data);
        const auto* fresh = qobject_cast<DataBody*>(page.currentBody());
        QCOMPARE(fresh->state().selectedPhase, std::string("All Phases"));
    }

    void theDrawerOpensFromTheAppBarAndClosesOnAChoice() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(!page.drawer()->isVisible());
        QTest::mouseClick(page.appBar()->drawerButton(), Qt::LeftButton);
        QVERIFY(page.drawer()->isVisible());
        QTest::mouseClick(page.drawer()->entryButton(BodyKind::fresnel), Qt::LeftButton);
        QVERIFY(!page.drawer()->isVisible());
        QCOMPARE(page.bodyName(), QString("fresnel_body"));
    }

    void escapeClosesTheDrawerAndTheScreenShownIsMarked() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        page.chooseEntry(BodyKind::data);
        QTest::mouseClick(page.appBar()->drawerButton(), Qt::LeftButton);
        QVERIFY(page.drawer()->isVisible());
        QVERIFY(page.drawer()->entryButton(BodyKind::data)->isChecked());
        QVERIFY(!page.drawer()->entryButton(BodyKind::connection)->isChecked());
        QTest::keyClick(page.drawer(), Qt::Key_Escape);
        QVERIFY(!page.drawer()->isVisible());
    }

    // A screen with no reading says what to do in its place, then what it waits for, and gives
    // way to the readings as they come.
    void anEmptyScreenSaysWhatToDo_data() {
        QTest::addColumn<BodyKind>("kind");
        QTest::newRow("graphs") << BodyKind::graphs;
        QTest::newRow("fresnel") << BodyKind::fresnel;
    }
    void anEmptyScreenSaysWhatToDo() {
        QFETCH(BodyKind, kind);
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.resize(1024, 600);
        page.show();
        page.chooseEntry(kind);
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto* note = page.currentBody()->findChild<QLabel*>("emptyNote");
        QVERIFY(note != nullptr);
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QString("Not connected: choose a port on the Connection screen"));
        env.connectPort();
        QTRY_COMPARE_WITH_TIMEOUT(note->text(),
                                  QString("Connected to /dev/ttyUSB0: waiting for the first frame"),
                                  test::eventTimeoutMs);
        env.backend.log->incoming = test::starFrameText;
        QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), test::eventTimeoutMs);
    }

    // On a steady delta device, each screen's first paint is the paint a second later: it
    // draws from what is known the moment it is shown, at every window size.
    void aScreensFirstPaintIsItsPaintASecondLater_data() {
        QTest::addColumn<BodyKind>("kind");
        QTest::addColumn<QSize>("size");
        for (const auto& [name, kind] :
             {std::pair{"data", BodyKind::data}, std::pair{"graphs", BodyKind::graphs},
              std::pair{"fresnel", BodyKind::fresnel}, std::pair{"debug", BodyKind::debug}}) {
            for (const QSize size : {QSize(1024, 600), QSize(1280, 720), QSize(1920, 1080)}) {
                QTest::addRow("%s %dx%d", name, size.width(), size.height()) << kind << size;
            }
        }
    }
    void aScreensFirstPaintIsItsPaintASecondLater() {
        QFETCH(BodyKind, kind);
        QFETCH(QSize, size);
        test::UiTestEnvironment env;
        env.selected.periodSeconds = 0;  // a poll at every turn: the frames are taken at once
        MyHomePage page(env.environment);
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        env.connectPort();
        for (std::size_t polled = 1; polled <= 2; ++polled) {
            env.backend.log->incoming = test::deltaFrameText;
            QTRY_COMPARE_WITH_TIMEOUT(page.phases().phase1.size(), polled, test::eventTimeoutMs);
        }
        page.chooseEntry(kind);
        Body* screen = page.currentBody();
        // What happens before the first paint: the showing and the layout, not the screens'
        // one-second timers.
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::sendPostedEvents();
        }
        const QImage first = screen->grab().toImage();
        screen->tick();  // the screen's own refresh, a second later
        QApplication::processEvents();
        const QImage later = screen->grab().toImage();
        if (first != later) {
            test::saveImageIfAsked(first, QString("first-paint-%1").arg(QTest::currentDataTag()));
            test::saveImageIfAsked(later, QString("later-paint-%1").arg(QTest::currentDataTag()));
        }
        QVERIFY(first == later);
    }

    // A screen chosen as the window first shows, as the remembered one is at a start, waits for
    // its first frame with its note alone from its first paint. The Graphs screen painted its
    // charts under the note, then scroll bars both ways around the note alone, until the layout
    // came round.
    void aScreenWaitingForItsFirstFramePaintsItsNoteAlone_data() {
        QTest::addColumn<BodyKind>("kind");
        QTest::newRow("data") << BodyKind::data;
        QTest::newRow("graphs") << BodyKind::graphs;
        QTest::newRow("fresnel") << BodyKind::fresnel;
    }
    void aScreenWaitingForItsFirstFramePaintsItsNoteAlone() {
        QFETCH(BodyKind, kind);
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        WaitingScreenPaints painted;
        qApp->installEventFilter(&painted);
        page.show();
        env.connectPort();
        page.chooseEntry(kind);
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY_WITH_TIMEOUT(page.currentBody()->isVisible(), test::eventTimeoutMs);
        QApplication::processEvents();
        qApp->removeEventFilter(&painted);
        QCOMPARE(painted.count, 0);
    }

    void theAppBarSaysWhetherAPortIsConnected() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        QCOMPARE(page.appBar()->statusLine()->text(), QString("Not connected"));
        env.connectPort();
        env.backend.log->incoming = test::starFrameText;
        QTRY_COMPARE_WITH_TIMEOUT(page.appBar()->statusLine()->text(),
                                  QString("Connected to /dev/ttyUSB0 · last frame 14:03:07"),
                                  test::eventTimeoutMs);
        // From 10 s on, the status says when the next poll comes, so that a long period is not
        // taken for a silent device.
        env.selected.periodSeconds = 15;
        QTRY_VERIFY_WITH_TIMEOUT(page.appBar()->statusLine()->text().startsWith(
                                     "Connected to /dev/ttyUSB0 · last frame 14:03:07 · "
                                     "next poll 14:03:"),
                                 test::eventTimeoutMs);
    }

    // The next poll is the moment the timer was armed plus the period, whatever the clock says
    // later: counting up the timer's remaining time from a later "now" said a second too late.
    void theNextPollIsTheOneTheTimerWasArmedFor() {
        test::UiTestEnvironment env;
        env.selected.periodSeconds = 15;
        MyHomePage page(env.environment);
        env.connectPort();
        QTRY_VERIFY_WITH_TIMEOUT(page.appBar()->statusLine()->text().endsWith("14:03:22"),
                                 test::eventTimeoutMs);
        env.clock.set(LocalTime{2024, 5, 2, 14, 3, 8}, 1000);
        env.backend.log->incoming = test::starFrameText;
        QTRY_VERIFY_WITH_TIMEOUT(
            page.appBar()->statusLine()->text().contains("last frame 14:03:08"),
            test::eventTimeoutMs);
        QVERIFY2(page.appBar()->statusLine()->text().endsWith("next poll 14:03:22"),
                 qPrintable(page.appBar()->statusLine()->text()));
    }

    // With a long period the first poll is far off: the connect shows at once all the same, and
    // the frames the device sends meanwhile are kept, not left in the port's small buffer.
    void aConnectShowsAtOnceAndFramesAreKeptBeforeTheFirstPoll() {
        test::UiTestEnvironment env;
        env.selected.periodSeconds = 3600;
        MyHomePage page(env.environment);
        env.connectPort();
        QTRY_COMPARE_WITH_TIMEOUT(
            page.appBar()->statusLine()->text(),
            QString("Connected to /dev/ttyUSB0 · waiting for the first frame · next poll 15:03:07"),
            test::eventTimeoutMs);
        env.backend.log->incoming = test::starFrameText;
        QTRY_COMPARE_WITH_TIMEOUT(page.acquisition().framesStored(), std::uint64_t{1},
                                  test::eventTimeoutMs);
        env.backend.log->incoming = test::starFrameText;
        QTRY_COMPARE_WITH_TIMEOUT(page.acquisition().framesStored(), std::uint64_t{2},
                                  test::eventTimeoutMs);
        QVERIFY(env.backend.log->incoming.empty());
        QVERIFY(page.phases().phase1.empty());  // the screens take them at the poll
    }

    // In the smallest window a long status ends with "…" inside the bar, never cut mid-letter,
    // and its tooltip holds it whole; in a wide one it shows whole.
    void aLongStatusIsElidedWithItsWholeTextInTheTooltip() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        const QString text =
            "Paused · 1,204 frames since · Connected to /dev/ttyUSB0 · last frame 14:03:07 · 30 "
            "malformed frames · recording kelvaroReadings-2026-12-17 14.03.csv (4,816 rows)";
        for (const int width : {1024, 1920}) {
            page.resize(width, 600);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            page.appBar()->showStatus(text, "Newest malformed frame, at 14:03:09: why");
            page.appBar()->layout()->activate();
            const ElidedLabel* status = page.appBar()->statusLine();
            QCOMPARE(status->toolTip(), text + "\nNewest malformed frame, at 14:03:09: why");
            QVERIFY(status->geometry().right() < page.appBar()->width());
            const QString shown = status->shownText();
            QVERIFY(status->fontMetrics().horizontalAdvance(shown) <=
                    status->contentsRect().width());
            if (width == 1024) {
                QVERIFY2(shown.endsWith(QChar(0x2026)) && text.startsWith(shown.chopped(1)),
                         qPrintable(shown));
            } else {
                QCOMPARE(shown, text);
            }
        }
    }

    // In the lowest window (600 px) every entry and command of the drawer shows whole: none is
    // squeezed below its height nor cut by the window's edge ("Quit" read "Ouit").
    void theDrawerFitsTheLowestWindow() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
            page.resize(size);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            page.drawer()->open(BodyKind::connection);
            test::settleLayout(page);
            const auto buttons = page.drawer()->findChildren<QPushButton*>();
            QVERIFY(buttons.size() >= 11);
            for (const QPushButton* button : buttons) {
                const QRect place(button->mapTo(page.drawer(), QPoint(0, 0)), button->size());
                QVERIFY2(page.drawer()->rect().contains(place), qPrintable(button->text()));
                QVERIFY2(button->height() >= button->sizeHint().height(),
                         qPrintable(button->text()));
            }
            grabIfAsked(page, QString("drawer-%1").arg(size.width()));
            page.drawer()->close();
        }
    }

    void theConfigurationFileCausesOneMoreBuild() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        QSignalSpy built(&page, &MyHomePage::built);
        QTRY_COMPARE_WITH_TIMEOUT(built.count(), 1, test::eventTimeoutMs);

        test::UiTestEnvironment missing;
        missing.environment.configFile = "/nonexistent/assets/config.json";
        MyHomePage without(missing.environment);
        QSignalSpy builtWithout(&without, &MyHomePage::built);
        QTest::qWait(0);  // the configuration is read as its own event
        QCOMPARE(builtWithout.count(), 0);
    }

    void aNewPeriodTakesEffectAfterTheNextTick() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        QSignalSpy built(&page, &MyHomePage::built);
        QSignalSpy polled(&page, &MyHomePage::polled);
        QCOMPARE(page.acquisitionTimer()->interval(), 1000);
        QVERIFY(page.acquisitionTimer()->isActive());
        // After the configuration, the last build no tick made.
        QTRY_COMPARE_WITH_TIMEOUT(built.count(), 1, test::eventTimeoutMs);
        env.selected.periodSeconds = 5;
        QTRY_COMPARE_WITH_TIMEOUT(polled.count(), 1, test::eventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(page.acquisitionTimer()->interval(), 5000, test::eventTimeoutMs);
        QVERIFY(page.acquisitionTimer()->isActive());
    }

    // A tick whose refresh repaints the window is built with that repaint, not a display frame
    // later: the window wakes once for both.
    void aTickIsBuiltWithTheRepaintItAsksFor() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.setAttribute(Qt::WA_ShowWithoutActivating);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy built(&page, &MyHomePage::built);
        QTRY_COMPARE_WITH_TIMEOUT(built.count(), 1, test::eventTimeoutMs);  // the configuration
        int builtWithTheRepaint = -1;
        connect(
            &page, &MyHomePage::polled, &page,
            [&] {
                page.update();
                const int before = static_cast<int>(built.count());
                QCoreApplication::sendPostedEvents();  // the repaint, and no timer
                builtWithTheRepaint = static_cast<int>(built.count()) - before;
            },
            Qt::SingleShotConnection);
        QTRY_VERIFY_WITH_TIMEOUT(builtWithTheRepaint >= 0, test::eventTimeoutMs);
        QCOMPARE(builtWithTheRepaint, 1);
        QVERIFY(page.acquisitionTimer()->isActive());
    }

    void ticksKeepComingWhileNotConnectedWithNoSerialCall() {
        test::UiTestEnvironment env;
        env.selected.periodSeconds = 0;
        MyHomePage page(env.environment);
        QSignalSpy built(&page, &MyHomePage::built);
        QSignalSpy polled(&page, &MyHomePage::polled);
        QTRY_VERIFY_WITH_TIMEOUT(polled.count() >= 10, test::eventTimeoutMs);
        // One poll a display frame, not a spinning processor: every tick waits for the build
        // that the tick before it asked for, a display frame later (the first follows the
        // build the page made as it started).
        QVERIFY2(polled.count() <= built.count() + 1,
                 qPrintable(QString("%1 ticks, %2 builds").arg(polled.count()).arg(built.count())));
        QCOMPARE(env.backend.log->polls, 0);
    }

    // A huge period typed by mistake must not hold up the one typed after it.
    void aShorterPeriodAppliesAtOnceALongerOneFromTheNextTick() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        QSignalSpy built(&page, &MyHomePage::built);
        QSignalSpy polled(&page, &MyHomePage::polled);
        auto* connection = qobject_cast<Connection*>(page.currentBody());
        QVERIFY(connection);
        // After the configuration, the last build no tick made.
        QTRY_COMPARE_WITH_TIMEOUT(built.count(), 1, test::eventTimeoutMs);
        const auto enter = [&](const char* period) {
            connection->periodField()->setText(period);
            QTest::keyClick(connection->periodField(), Qt::Key_Return);
        };
        enter("99999999999");
        QCOMPARE(page.acquisitionTimer()->interval(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(polled.count(), 1, test::eventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(page.acquisitionTimer()->interval(), 2147483000,
                                  test::eventTimeoutMs);

        enter("2");
        QCOMPARE(page.acquisitionTimer()->interval(), 2000);
        QVERIFY(page.acquisitionTimer()->isActive());
        enter("3");
        QCOMPARE(page.acquisitionTimer()->interval(), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(polled.count(), 2, test::eventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(page.acquisitionTimer()->interval(), 3000, test::eventTimeoutMs);
    }

    void aConnectedPortIsPolledAndItsFramesStored() {
        test::UiTestEnvironment env;
        env.selected.periodSeconds = 0;
        MyHomePage page(env.environment);
        env.selected.port = env.backend.portNamed("/dev/ttyUSB0");
        env.selected.isConnected = true;
        env.backend.log->incoming = test::starFrameText;
        QTRY_COMPARE_WITH_TIMEOUT(page.phases().phase1.size(), std::size_t{1},
                                  test::eventTimeoutMs);
        QCOMPARE(page.phases().sum.size(), std::size_t{1});
        QVERIFY(!page.acquisition().trameBuffer().empty());
    }

    // A disk that fills up (a file size limit stands in for it): the frames go on being read and
    // shown, the status says that the trace is not kept, and its detail says why.
    void aFullDiskStopsTheTraceButNotTheAcquisition() {
        QTemporaryDir journals;
        auto& trace = TempoData::instance();
        trace.keepIn(journals.filePath("full.ktrace").toStdString(), {2024, 5, 2, 14, 3, 7});
        const auto keepOn = qScopeGuard([&] {
            trace.keepIn(laterJournals_.filePath("next.ktrace").toStdString(),
                         {2024, 5, 2, 14, 3, 7});
        });
        test::UiTestEnvironment env;
        env.selected.periodSeconds = 0;
        MyHomePage page(env.environment);
        env.connectPort();
        env.backend.log->incoming = test::starFrameText;
        QTRY_VERIFY_WITH_TIMEOUT(trace.journal()->frames() >= 1, test::eventTimeoutMs);

        {
            const test::FileSizeLimit full(trace.journal()->end() + 100);
            QVERIFY(full.set());
            env.backend.log->incoming = test::starFrameText;
            QTRY_VERIFY_WITH_TIMEOUT(trace.notKept().has_value(), test::eventTimeoutMs);
        }

        const std::size_t stored = page.phases().phase1.size();
        env.backend.log->incoming = test::starFrameText;
        QTRY_VERIFY_WITH_TIMEOUT(page.phases().phase1.size() > stored, test::eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(page.appBar()->statusLine()->text().endsWith(" · trace not kept"),
                                 test::eventTimeoutMs);
        QVERIFY2(page.appBar()->statusLine()->toolTip().contains(
                     "The trace is not kept: the trace journal " +
                     journals.filePath("full.ktrace") + " cannot be written: File too large"),
                 qPrintable(page.appBar()->statusLine()->toolTip()));
        QCOMPARE(summarizeJournal(trace.journal()->path()).frames, trace.journal()->frames());
    }

    // Space freezes what the screen shows while frames go on being stored; the status counts
    // them; Space again shows the newest at once.
    void pauseFreezesTheScreenAndResumeShowsTheNewest() {
        test::UiTestEnvironment env;
        env.selected.periodSeconds = 0;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        env.connectPort();
        env.backend.log->incoming = test::starFrameText;
        QTRY_COMPARE_WITH_TIMEOUT(page.phases().phase1.size(), std::size_t{1},
                                  test::eventTimeoutMs);
        page.chooseEntry(BodyKind::data);
        auto* data = qobject_cast<DataBody*>(page.currentBody());
        data->tick();
        const QString star = data->modeLine()->text();
        QVERIFY(star.endsWith("Star"));

        QTest::keyClick(&page, Qt::Key_Space);
        QVERIFY(page.pauseAction()->isChecked());
        QCOMPARE(page.appBar()->pauseButton()->text(), QString("Resume"));
        env.backend.log->incoming = test::deltaFrameText;
        QTRY_COMPARE_WITH_TIMEOUT(page.phases().phase1.size(), std::size_t{2},
                                  test::eventTimeoutMs);
        data->tick();
        QCOMPARE(data->modeLine()->text(), star);
        QTRY_VERIFY_WITH_TIMEOUT(page.appBar()->statusLine()->text().startsWith(
                                     "Paused · 1 frame since · Connected to /dev/ttyUSB0"),
                                 test::eventTimeoutMs);

        QTest::keyClick(&page, Qt::Key_Space);
        QVERIFY(!page.pauseAction()->isChecked());
        QVERIFY(data->modeLine()->text().endsWith("Delta"));
        QVERIFY(!page.appBar()->statusLine()->text().startsWith("Paused"));
    }

    // "About" in the drawer: what a bug report needs, selectable and copied with a button.
    void aboutSaysTheVersionsAndTheConfigurationInUse() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        page.drawer()->open(BodyKind::connection);
        QTest::mouseClick(page.drawer()->aboutButton(), Qt::LeftButton);
        QVERIFY(page.aboutBox());
        QTRY_VERIFY_WITH_TIMEOUT(page.aboutBox()->isVisible(), test::eventTimeoutMs);
        const QStringList lines = page.aboutBox()->text().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("Kelvaro Tool 1.1 (built "));
        QCOMPARE(lines[1], "Qt " + QString(qVersion()));
        QVERIFY(lines[2].startsWith("libserialport: "));
        QCOMPARE(lines[3],
                 QString("Configuration: " KELVARO_BIN_DIR "/assets/config.json (115200 baud)"));
        test::saveImageIfAsked(page.aboutBox()->grab().toImage(), "about");
        page.aboutBox()->copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), page.aboutBox()->text());
        QVERIFY(page.aboutBox()->isVisible());
    }

    // With limits set, the status counts the run's limit events whatever screen is shown: each
    // phase's voltage above 200 V from the first frame on is one event going on.
    void theStatusCountsTheLimitEvents() {
        test::UiTestEnvironment env;
        env.selected.periodSeconds = 0;
        MyHomePage page(env.environment);
        QVERIFY(page.runReadings().store());
        QuantityLimits limits{};
        limits[0] = {std::nullopt, 200.0};
        page.runLimits().setLimits(limits, page.runReadings().store());
        page.chooseEntry(BodyKind::data);
        env.connectPort();
        env.backend.log->incoming = test::starFrameText;
        QTRY_VERIFY_WITH_TIMEOUT(page.appBar()->statusLine()->text().endsWith(" · 3 events"),
                                 test::eventTimeoutMs);
    }

    // Every command has its shortcut: Ctrl+1 … Ctrl+6 the screens (Trends, after Debug in the
    // drawer, took the next digit free), Ctrl+S the trace's save from
    // any screen (said on the Debug screen), Ctrl+Shift+S only where there is a picture, Ctrl+Q
    // the quit confirmation. The drawer shows them all.
    void everyCommandHasItsShortcut() {
        test::UiTestEnvironment env;
        test::TestDownloadsFolder downloads;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        const std::pair<Qt::Key, BodyKind> screens[] = {
            {Qt::Key_1, BodyKind::data},       {Qt::Key_2, BodyKind::graphs},
            {Qt::Key_3, BodyKind::fresnel},    {Qt::Key_4, BodyKind::debug},
            {Qt::Key_5, BodyKind::connection}, {Qt::Key_6, BodyKind::trends}};
        for (const auto& [key, kind] : screens) {
            QTest::keyClick(&page, key, Qt::ControlModifier);
            QCOMPARE(page.currentBody()->kind(), kind);
            QCOMPARE(page.saveImageAction()->isEnabled(), kind == BodyKind::graphs ||
                                                              kind == BodyKind::fresnel ||
                                                              kind == BodyKind::trends);
        }
        QCOMPARE(page.drawer()->shortcutTexts(),
                 QStringList({"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+6", "Ctrl+5", "Ctrl+O",
                              "Ctrl+S", "Ctrl+Shift+S", "Ctrl+R", "Ctrl+P", "Space", "Ctrl+Q"}));

        QTest::keyClick(&page, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier);
        const auto* debug = qobject_cast<DebugBody*>(page.currentBody());
        QVERIFY(debug);
        QTRY_VERIFY_WITH_TIMEOUT(debug->outcomeLine()->text().startsWith("Saved "),
                                 test::eventTimeoutMs);
        QVERIFY(debug->outcomeLine()->text().contains(downloads.path()));

        QTest::keyClick(&page, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(page.quitDialog());
        QVERIFY(page.isVisible());
        page.quitDialog()->reject();
    }

    // "Record…": every reading stored goes to the readings CSV and the status counts the rows;
    // "Stop recording" ends it; a write that fails ends it too, with the rows before whole, and
    // the status says why.
    void recordingWritesEveryReadingUntilStoppedOrAWriteFails() {
        QTemporaryDir folder;
        const QString path = folder.filePath("readings.csv");
        test::UiTestEnvironment env;
        env.selected.periodSeconds = 0;
        MyHomePage page(env.environment);
        env.connectPort();
        QVERIFY(page.startRecording(path));
        QCOMPARE(page.recordAction()->text(), QString("Stop recording"));
        std::string expected(readingsHeader);
        for (const char* frame : {test::starFrameText, test::deltaFrameText}) {
            const std::size_t stored = page.phases().phase1.size();
            env.backend.log->incoming = frame;
            QTRY_COMPARE_WITH_TIMEOUT(page.phases().phase1.size(), stored + 1,
                                      test::eventTimeoutMs);
            FrameRecords records;
            decodeFrame(std::span(reinterpret_cast<const std::uint8_t*>(frame),
                                  std::string_view(frame).size()),
                        records);
            expected += readingsRows(records, env.clock.now());
        }
        QCOMPARE(test::readFile(path.toStdString()), expected);
        QTRY_VERIFY_WITH_TIMEOUT(
            page.appBar()->statusLine()->text().endsWith(" · recording readings.csv (8 rows)"),
            test::eventTimeoutMs);
        page.stopRecording();
        env.backend.log->incoming = test::starFrameText;
        QTRY_COMPARE_WITH_TIMEOUT(page.phases().phase1.size(), std::size_t{3},
                                  test::eventTimeoutMs);
        QCOMPARE(test::readFile(path.toStdString()), expected);

        QVERIFY(page.startRecording(path));
        {
            const test::FileSizeLimit full(expected.size() + 100);
            QVERIFY(full.set());
            env.backend.log->incoming = test::starFrameText;
            QTRY_VERIFY_WITH_TIMEOUT(page.recording().failure().has_value(), test::eventTimeoutMs);
        }
        QCOMPARE(test::readFile(path.toStdString()), expected);
        QTRY_VERIFY_WITH_TIMEOUT(page.appBar()->statusLine()->text().contains(
                                     " · recording stopped: the readings file " + path +
                                     " cannot be written: File too large"),
                                 test::eventTimeoutMs);
        QCOMPARE(page.recordAction()->text(), QString("Record…"));
        QCOMPARE(page.phases().phase1.size(), std::size_t{4});  // the poll stored its frame
    }

    void aPeriodTooLongForTheTimerIsHeldAtTheLongest() {
        test::UiTestEnvironment env;
        env.selected.periodSeconds = std::numeric_limits<std::int64_t>::max();
        MyHomePage page(env.environment);
        QCOMPARE(page.acquisitionTimer()->interval(),
                 std::numeric_limits<int>::max() / 1000 * 1000);
        QVERIFY(page.acquisitionTimer()->isActive());
    }

    void quittingAsksFirstAndOnlyYesCloses() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        env.selected.port = env.backend.portNamed("/dev/ttyUSB0");
        env.selected.isConnected = true;
        const std::size_t callsBefore = env.backend.log->calls.size();

        page.close();
        QVERIFY(page.quitDialog());
        QVERIFY(page.isVisible());
        grabIfAsked(page, "quit-dialog");
        QTest::mouseClick(page.quitDialog()->noButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page.quitDialog(), test::eventTimeoutMs);
        QVERIFY(page.isVisible());
        QVERIFY(page.acquisitionTimer()->isActive());

        page.close();
        QVERIFY(page.quitDialog());
        page.quitDialog()->reject();  // the dismiss key
        QTRY_VERIFY_WITH_TIMEOUT(!page.quitDialog(), test::eventTimeoutMs);
        QVERIFY(page.isVisible());
        QCOMPARE(env.backend.log->calls.size(), callsBefore);

        page.close();
        QTest::mouseClick(page.quitDialog()->yesButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page.isVisible(), test::eventTimeoutMs);
        QCOMPARE(env.backend.log->calls.back(), std::string("close /dev/ttyUSB0"));
        QVERIFY(!page.acquisitionTimer()->isActive());
    }

    void quittingBeforeAnyPortWasChosen() {
        test::UiTestEnvironment env;
        env.backend.names.clear();
        MyHomePage page(env.environment);
        page.show();
        page.close();
        QTest::mouseClick(page.quitDialog()->yesButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page.isVisible(), test::eventTimeoutMs);
        QVERIFY(!page.acquisitionTimer()->isActive());
    }

    // From the default window to a full HD screen, in star and in delta wiring, every screen
    // shows whole: no scroll bar, nothing squeezed below its minimum. The charts and the diagram
    // shrink down to the smallest window; the Data screen's table scrolls there.
    void everyScreenFitsTheWindowInEveryWiring() {
        for (const char* frame : {test::starFrameText, test::deltaFrameText}) {
            test::UiTestEnvironment env;
            env.selected.periodSeconds = 0;
            MyHomePage page(env.environment);
            env.selected.port = env.backend.portNamed("/dev/ttyUSB0");
            env.selected.isConnected = true;
            env.backend.log->incoming = frame;
            QTRY_VERIFY_WITH_TIMEOUT(!page.phases().phase1.empty(), test::eventTimeoutMs);
            page.show();
            const QString wiring = frame == test::starFrameText ? "star" : "delta";
            for (BodyKind kind : {BodyKind::connection, BodyKind::data, BodyKind::graphs,
                                  BodyKind::fresnel, BodyKind::debug, BodyKind::trends}) {
                page.chooseEntry(kind);
                tickTheScreen(*page.currentBody());
                for (QSize size : {QSize(1024, 600), QSize(1280, 720), QSize(1920, 1080)}) {
                    page.resize(size);
                    test::settleLayout(page);
                    const QString where = QString("%1 in %2 wiring at %3 by %4")
                                              .arg(page.bodyName(), wiring)
                                              .arg(size.width())
                                              .arg(size.height());
                    QCOMPARE(page.size(), size);
                    Body& body = *page.currentBody();
                    const QSize least = body.minimumSizeHint();
                    QVERIFY2(least.width() <= body.width() && least.height() <= body.height(),
                             qPrintable(where));
                    // A screen whose content is wider or taller than its room scrolls.
                    const bool mustFit = size != QSize(1024, 600) || kind == BodyKind::graphs ||
                                         kind == BodyKind::fresnel;
                    for (const QScrollArea* area : body.findChildren<QScrollArea*>()) {
                        const QSize content = area->widget()->minimumSizeHint();
                        const QSize room = area->maximumViewportSize();
                        QVERIFY2(!mustFit || (content.width() <= room.width() &&
                                              content.height() <= room.height()),
                                 qPrintable(where));
                    }
                    if (kind == BodyKind::graphs || kind == BodyKind::fresnel) {
                        grabIfAsked(
                            page,
                            QString("%1-%2-%3").arg(page.bodyName(), wiring).arg(size.width()));
                    }
                }
            }
        }
    }

    void screenshotsOfTheWindowAndTheDrawer() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        grabIfAsked(page, "window");
        page.drawer()->open(BodyKind::connection);
        grabIfAsked(page, "drawer");
    }

  private:
    // The screens that take the wiring from their ticks: one tick now.
    static void tickTheScreen(Body& body) {
        if (auto* graphs = qobject_cast<Graphbody*>(&body)) {
            graphs->tick();
        }
        if (auto* fresnel = qobject_cast<Fresnelbody*>(&body)) {
            fresnel->tick();
        }
    }

    // The quit dialog is a window of its own: it is painted over the page by hand.
    static void grabIfAsked(MyHomePage& page, const QString& name) {
        const QString path = test::screenshotPath(name);
        if (path.isEmpty()) {
            return;
        }
        QTest::qWait(50);
        QPixmap picture = page.grab();
        if (page.quitDialog()) {
            QPainter painter(&picture);
            painter.fillRect(picture.rect(), QColor(0, 0, 0, 0x55));
            const QPixmap dialog = page.quitDialog()->grab();
            painter.drawPixmap((picture.width() - dialog.width()) / 2,
                               (picture.height() - dialog.height()) / 2, dialog);
        }
        picture.save(path);
    }

    QTemporaryDir laterJournals_;  // the trace of the tests after the full disk
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::HomePageTest>(argc, argv);
}

#include "home_page_test.moc"
