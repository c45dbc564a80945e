// A recording opened in the window: every screen of measured values shows, for a reading of the
// file, what it showed live for that reading; the timeline and its keys move through it; Esc goes
// back to the device; a file that does not open is said and changes nothing.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <fstream>

#include "acquisition/journal_format.h"
#include "acquisition/trace.h"
#include "acquisition/trace_journal.h"
#include "app_bar.h"
#include "bodies/data_body.h"
#include "bodies/debug_body.h"
#include "bodies/fresnel_body.h"
#include "bodies/graph_body.h"
#include "bodies/recording_trace_body.h"
#include "bodies/trends_body.h"
#include "bodies/trends_view.h"
#include "drawer.h"
#include "frames_text.h"
#include "my_home_page.h"
#include "painted_screen.h"
#include "qt_text.h"
#include "text/iso_time.h"
#include "text/timestamp.h"
#include "timeline_bar.h"
#include "timeline_track.h"
#include "ui_test_environment.h"
#include "views/drawer_entries.h"
#include "views/readings_csv.h"

namespace kelvaro::ui {

namespace {

const LocalTime start{2024, 5, 2, 14, 3, 7};

// A star frame, a delta frame, and a star frame whose first voltage differs: a second apart.
std::vector<std::string> frames() {
    std::string third = test::starFrameText;
    third.replace(third.find("2301"), 4, "2287");
    return {test::starFrameText, test::deltaFrameText, third};
}

FrameRecords decoded(const std::string& frame) {
    FrameRecords records{};
    decodeFrame(std::vector<std::uint8_t>(frame.begin(), frame.end()), records);
    return records;
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The three frames' trace CSV, as the Debug screen saved it live.
std::string traceText() {
    std::string text;
    std::int64_t second = 0;
    for (const std::string& frame : frames()) {
        appendTraceLines(text, bytesOf(frame), traceTimestamp(laterBy(start, second++)) + ", ");
    }
    return text;
}

void writeTrace(const QString& path, const std::string& after = "") {
    std::ofstream(pathOf(path), std::ios::binary) << traceText() << after;
}

// The three frames as a recording of that kind, written as the tool writes it.
void writeRecording(RecordingKind kind, const QString& path) {
    std::int64_t second = 0;
    if (kind == RecordingKind::journal) {
        TraceJournal journal(pathOf(path), start);
        for (const std::string& frame : frames()) {
            journal.append(tracedLines(bytesOf(frame)), laterBy(start, second++));
        }
        return;
    }
    std::ofstream out(pathOf(path), std::ios::binary);
    switch (kind) {
        case RecordingKind::traceCsv:
            out << traceText();
            break;
        case RecordingKind::readingsCsv:
            out << readingsHeader;
            for (const std::string& frame : frames()) {
                out << readingsRows(decoded(frame), laterBy(start, second++));
            }
            break;
        case RecordingKind::jsonLines:
            for (const std::string& frame : frames()) {
                const FrameRecords records = decoded(frame);
                const char* lines[] = {"phase1", "phase2", "phase3", "sum"};
                for (std::size_t line = 0; line < records.size(); ++line) {
                    out << nlohmann::ordered_json{{"time", isoLocalTime(laterBy(start, second))},
                                                  {"line", lines[line]},
                                                  {"record", records[line].toJson()}}
                               .dump()
                        << '\n';
                }
                ++second;
            }
            break;
        case RecordingKind::journal:
            break;  // above
    }
}

QByteArray bytesIn(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The history the screens had live once the first count frames had come.
Phases liveHistory(std::size_t count) {
    Phases history;
    for (std::size_t i = 0; i < count; ++i) {
        saveFrame(history, decoded(frames()[i]), laterBy(start, static_cast<std::int64_t>(i)));
    }
    return history;
}

// Two minutes of the three frames in turn, a second apart.
void writeLongTrace(const QString& path, std::int64_t seconds) {
    std::string text;
    for (std::int64_t second = 0; second < seconds; ++second) {
        appendTraceLines(text, bytesOf(frames()[static_cast<std::size_t>(second % 3)]),
                         traceTimestamp(laterBy(start, second)) + ", ");
    }
    std::ofstream(pathOf(path), std::ios::binary) << text;
}

bool opens(MyHomePage& page, const QString& path) {
    QSignalSpy opened(&page.review().review(), &RecordingReview::opened);
    page.review().open(pathOf(path));
    return opened.wait(test::eventTimeoutMs);
}

// A window that reviews the three frames' trace.
struct ReviewedTrace {
    QTemporaryDir folder;
    test::UiTestEnvironment env;
    MyHomePage page{env.environment};
    bool opened = false;

    ReviewedTrace() {
        const QString file = folder.filePath("trace.csv");
        writeTrace(file);
        page.show();
        opened = opens(page, file);
    }
};

}  // namespace

class ReviewWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void theScreensShowAReadingOfTheFileAsTheyShowedItLive() {
        QTemporaryDir folder;
        const QString file = folder.filePath("kelvaroData-2024-05-02 14.03.csv");
        writeTrace(file);
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.resize(1920, 1080);
        page.show();
        page.chooseEntry(BodyKind::data);
        QVERIFY(page.review().timeline()->isHidden());
        QVERIFY(opens(page, file));

        QCOMPARE(page.appBar()->title(),
                 QString("kelvaroData-2024-05-02 14.03.csv \u00B7 2024-05-02 14:03:09, reading 3 "
                         "of 3"));
        QVERIFY(page.review().timeline()->isVisible());
        QVERIFY(page.review().timeline()->banner()->isHidden());
        QVERIFY(page.appBar()->statusLine()->text().startsWith("live: "));
        for (const auto& [reading, kind] :
             {std::pair{3, BodyKind::data}, std::pair{2, BodyKind::graphs},
              std::pair{2, BodyKind::fresnel}, std::pair{1, BodyKind::data}}) {
            page.review().review().moveTo(static_cast<std::uint64_t>(reading - 1));
            page.chooseEntry(kind);
            Body& shown = *page.currentBody();
            const QImage seen = test::painted(shown);  // laid out by then
            QCOMPARE(seen, test::paintedOn(kind, liveHistory(static_cast<std::size_t>(reading)),
                                           shown.size()));
        }

        // The keys: a reading on, the last, back to live.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTest::keyClick(&page, Qt::Key_Right);
        QCOMPARE(page.review().review().cursor(), 1u);
        QTest::keyClick(&page, Qt::Key_End);
        QCOMPARE(page.review().review().cursor(), 2u);
        QCOMPARE(qobject_cast<DataBody*>(page.currentBody())->modeLine()->text(),
                 QString("<b>Mode : </b>Star"));
        QTest::keyClick(&page, Qt::Key_Escape);
        QVERIFY(!page.review().review().active());
        QVERIFY(page.review().timeline()->isHidden());
        QCOMPARE(page.appBar()->title(), qtext(appTitle));
        // The device has sent nothing yet.
        QCOMPARE(qobject_cast<DataBody*>(page.currentBody())->modeLine()->text(),
                 QString("<b>Mode : </b>"));
        QVERIFY(page.pauseAction()->isEnabled());
    }

    // Esc closes the drawer first; the next Esc goes back to live.
    void escapeClosesTheDrawerBeforeTheReview() {
        ReviewedTrace reviewed;
        MyHomePage& page = reviewed.page;
        QVERIFY(reviewed.opened);
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.drawer()->open(page.currentBody()->kind());
        QTest::keyClick(&page, Qt::Key_Escape);
        QVERIFY(!page.drawer()->isVisible());
        QVERIFY(page.review().review().active());
        QTest::keyClick(&page, Qt::Key_Escape);
        QVERIFY(!page.review().review().active());
    }

    // A click on the track moves the cursor to the reading nearest its time.
    void aClickOnTheTimelineMovesTheCursor() {
        ReviewedTrace reviewed;
        MyHomePage& page = reviewed.page;
        QVERIFY(reviewed.opened);
        TimelineTrack* track = page.review().timeline()->track();
        QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(track->xOf(unixSeconds(start)), 5));
        QCOMPARE(page.review().review().cursor(), 0u);
        const int second = track->xOf(unixSeconds(start) + 1);
        const int third = track->xOf(unixSeconds(start) + 2);
        QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(second + (third - second) / 4, 5));
        QCOMPARE(page.review().review().cursor(), 1u);
        QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(second + (third - second) * 3 / 4, 5));
        QCOMPARE(page.review().review().cursor(), 2u);
    }

    // Under the timeline, every screen still shows whole in the smallest window, a delta
    // recording's Graphs included.
    void theScreensFitUnderTheTimelineInTheSmallestWindow() {
        ReviewedTrace reviewed;
        MyHomePage& page = reviewed.page;
        QVERIFY(reviewed.opened);
        page.resize(1024, 600);
        page.review().review().moveTo(1);
        for (const BodyKind kind :
             {BodyKind::data, BodyKind::graphs, BodyKind::fresnel, BodyKind::trends}) {
            page.chooseEntry(kind);
            test::painted(*page.currentBody());
            for (const QScrollBar* bar : page.currentBody()->findChildren<QScrollBar*>()) {
                QVERIFY2(!bar->isVisible(), qPrintable(page.bodyName()));
            }
        }
    }

    // Trends draws the whole recording with the cursor as an orange line; a click on a chart
    // moves the cursor to the reading nearest the time under it.
    void trendsShowsTheRecordingWithItsCursor() {
        ReviewedTrace reviewed;
        MyHomePage& page = reviewed.page;
        QVERIFY(reviewed.opened);
        page.chooseEntry(BodyKind::trends);
        test::settleLayout(page);
        auto* trends = qobject_cast<TrendsBody*>(page.currentBody());
        TrendsView& view = *trends->view();
        view.span().show(unixSeconds(start) - 1, unixSeconds(start) + 4);
        view.spanChanged();
        QCOMPARE(view.cursorTime(), std::optional(unixSeconds(start) + 2));
        const auto orangeAt = [&view](std::int64_t time) {
            const QImage image = view.grab().toImage();
            const QRect plot = view.plotRect(0);
            const int x = static_cast<int>(std::lround(view.xOf(static_cast<double>(time))));
            return image.pixelColor(x, plot.center().y()) == orange;
        };
        QVERIFY(orangeAt(unixSeconds(start) + 2));
        QVERIFY(!orangeAt(unixSeconds(start)));
        const QRect plot = view.plotRect(0);
        QTest::mouseClick(
            &view, Qt::LeftButton, {},
            QPoint(static_cast<int>(view.xOf(static_cast<double>(unixSeconds(start)))),
                   plot.center().y()));
        QCOMPARE(page.review().review().cursor(), 0u);
        QCOMPARE(view.cursorTime(), std::optional(unixSeconds(start)));
        QVERIFY(orangeAt(unixSeconds(start)));
    }

    // In review Space plays only where no control takes it: on a focused button it presses the
    // button, on the window's ground it plays.
    void spacePlaysOnlyWhereNoControlTakesIt() {
        ReviewedTrace reviewed;
        MyHomePage& page = reviewed.page;
        QVERIFY(reviewed.opened);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QAbstractButton* menu = page.appBar()->drawerButton();
        menu->setFocus(Qt::TabFocusReason);
        QSignalSpy pressed(menu, &QAbstractButton::clicked);
        QTest::keyClick(menu, Qt::Key_Space);
        QCOMPARE(pressed.count(), 1);
        QVERIFY(!page.review().review().playing());
        page.drawer()->close();
        page.centralWidget()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(page.centralWidget(), Qt::Key_Space);
        QVERIFY(page.review().review().playing());
    }

    // Space plays from the first reading at the speed chosen, on the window's clock, and stops
    // at the last; a second Space pauses.
    void playAt600ReachesTheEndWhenTheClockSays() {
        ReviewedTrace reviewed;
        MyHomePage& page = reviewed.page;
        FixedClock& clock = reviewed.env.clock;
        QVERIFY(reviewed.opened);
        QComboBox* speeds = page.review().timeline()->speedList();
        speeds->setCurrentIndex(speeds->findText("600\u00D7"));
        emit speeds->activated(speeds->currentIndex());
        QTest::keyClick(&page, Qt::Key_Space);
        QVERIFY(page.review().review().playing());
        QCOMPARE(page.review().review().cursor(), 0u);
        QCOMPARE(page.review().playAction()->text(), QString("Pause"));
        clock.set(start, 1);  // 0.6 s of the recording
        page.review().review().playTick();
        QCOMPARE(page.review().review().cursor(), 0u);
        clock.set(start, 2);  // 1.2 s
        page.review().review().playTick();
        QCOMPARE(page.review().review().cursor(), 1u);
        QTest::keyClick(&page, Qt::Key_Space);
        QVERIFY(!page.review().review().playing());
        QTest::keyClick(&page, Qt::Key_Space);
        clock.set(start, 10);
        page.review().review().playTick();
        QCOMPARE(page.review().review().cursor(), 2u);
        QVERIFY(!page.review().review().playing());
        QCOMPARE(page.review().playAction()->text(), QString("Play"));
    }

    // Debug shows the file's own lines, those of the reading at the cursor on a ground of their
    // own, and follows the cursor; back to live, it shows the device's trace again.
    void debugMarksTheLinesOfTheReadingAtTheCursor() {
        ReviewedTrace reviewed;
        MyHomePage& page = reviewed.page;
        QVERIFY(reviewed.opened);
        page.resize(1024, 600);
        page.chooseEntry(BodyKind::debug);
        auto* body = qobject_cast<RecordingTraceBody*>(page.currentBody());
        QVERIFY(body != nullptr);
        TraceView& view = *body->traceView();
        test::painted(*body);
        QFile file(reviewed.folder.filePath("trace.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(view.paintedLines(), lines);
        const int height = view.fontMetrics().lineSpacing();
        const auto markedRows = [&] {
            const QImage image = view.viewport()->grab().toImage();
            QList<int> rows;
            for (int row = 0; row < lines.size(); ++row) {
                // Right of every line's text: only the ground is painted there.
                if (image.pixelColor(image.width() - 3, row * height + height / 2) ==
                    TraceView::markColor()) {
                    rows << row;
                }
            }
            return rows;
        };
        QCOMPARE(markedRows(), (QList<int>{8, 9, 10, 11}));  // the last reading's, where it opens
        page.review().review().moveTo(0);
        QCOMPARE(markedRows(), (QList<int>{0, 1, 2, 3}));
        QTest::keyClick(&page, Qt::Key_Escape);
        QVERIFY(qobject_cast<DebugBody*>(page.currentBody()) != nullptr);
    }

    // Ctrl+S while a recording is reviewed, from any screen, saves the recording's trace into the
    // folder of the live save under a free name, as the live save writes it: a trace CSV as it
    // is, a journal's records with their poll times. A readings CSV and JSON lines keep no line
    // of the device: the Debug screen says so and nothing is written. Back to live, Ctrl+S
    // saves the device's trace again.
    void ctrlSSavesTheTraceOfTheRecordingReviewed_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("trace CSV") << int(RecordingKind::traceCsv) << "trace.csv" << true << "";
        QTest::newRow("journal") << int(RecordingKind::journal) << "trace-run.ktrace" << true << "";
        QTest::newRow("readings CSV")
            << int(RecordingKind::readingsCsv) << "readings.csv" << false
            << "Could not save the trace: readings.csv (a readings CSV) keeps the readings, not "
               "the lines the device sent";
        QTest::newRow("JSON lines")
            << int(RecordingKind::jsonLines) << "run.jsonl" << false
            << "Could not save the trace: run.jsonl (JSON lines) keeps the readings, not the "
               "lines the device sent";
    }
    void ctrlSSavesTheTraceOfTheRecordingReviewed() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(bool, saves);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        const QString file = folder.filePath(name);
        writeRecording(static_cast<RecordingKind>(kind), file);
        test::TestDownloadsFolder downloads;
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.resize(1024, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QVERIFY(opens(page, file));
        page.chooseEntry(BodyKind::data);
        const QString saved =
            test::native(downloads.path() + "/documentsKelvaro/kelvaroData-2024-05-02 14.03");

        const auto ctrlS = [&page] {
            QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier);
            return qobject_cast<RecordingTraceBody*>(page.currentBody());
        };
        RecordingTraceBody* screen = ctrlS();
        QVERIFY(screen != nullptr);
        test::settleLayout(page);  // the screen shown
        if (!saves) {
            QCOMPARE(screen->outcomeLine()->text(), refusal);
            QVERIFY(screen->outcomeLine()->isVisible());
            QVERIFY(screen->openFolderButton()->isHidden());
            QVERIFY(!QDir(downloads.path() + "/documentsKelvaro").exists());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(screen->outcomeLine()->text(),
                                  "Saved 12 lines to " + saved + ".csv", test::eventTimeoutMs);
        QCOMPARE(bytesIn(saved + ".csv"), QByteArray::fromStdString(traceText()));
        QVERIFY(screen->openFolderButton()->isVisible());
        test::saveScreenshot(page, QString("review-debug-saved-%1").arg(QTest::currentDataTag()),
                             QSize(1024, 600));
        // The same minute again: the next free name, the first file as it was.
        QCOMPARE(ctrlS(), screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->outcomeLine()->text(),
                                  "Saved 12 lines to " + saved + " (2).csv", test::eventTimeoutMs);
        QCOMPARE(bytesIn(saved + " (2).csv"), QByteArray::fromStdString(traceText()));
        QCOMPARE(bytesIn(saved + ".csv"), QByteArray::fromStdString(traceText()));

        // Live again: the device's trace, which holds a frame of its own.
        env.connectPort();
        env.backend.log->incoming = test::starFrameText;
        QTRY_VERIFY_WITH_TIMEOUT(!page.phases().phase1.empty(), test::eventTimeoutMs);
        QTest::keyClick(&page, Qt::Key_Escape);
        QVERIFY(!page.review().review().active());
        QTest::keyClick(&page, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier);
        auto* live = qobject_cast<DebugBody*>(page.currentBody());
        QVERIFY(live != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(live->outcomeLine()->text().left(6), QString("Saved "),
                                  test::eventTimeoutMs);
        const QByteArray liveTrace = bytesIn(saved + " (3).csv");
        QVERIFY(!liveTrace.isEmpty());
        QCOMPARE(liveTrace, QByteArray::fromStdString(TempoData::instance().timestampedText()));
    }

    // A file dropped on the window opens; two files at once are not taken.
    void aFileDroppedOnTheWindowOpens() {
        QTemporaryDir folder;
        const QString file = folder.filePath("trace.csv");
        writeTrace(file);
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        const auto drop = [&page](const QList<QUrl>& urls) {
            QMimeData data;
            data.setUrls(urls);
            QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&page, &enter);
            QDropEvent dropped(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&page, &dropped);
            return enter.isAccepted();
        };
        QVERIFY(!drop({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}));
        QVERIFY(page.review().opening() == nullptr);
        QSignalSpy opened(&page.review().review(), &RecordingReview::opened);
        QVERIFY(drop({QUrl::fromLocalFile(file)}));
        QVERIFY(opened.wait(test::eventTimeoutMs));
        QCOMPARE(page.review().review().recording()->store().size(), 3u);
    }

    // A file still being written: Reload (F5) takes what came since; the cursor stays on its
    // reading, or on the last when it was there.
    void reloadTakesWhatWasWrittenSince() {
        ReviewedTrace reviewed;
        MyHomePage& page = reviewed.page;
        QVERIFY(reviewed.opened);
        const auto append = [&reviewed](std::int64_t second) {
            std::string line;
            appendTraceLines(line,
                             {reinterpret_cast<const std::uint8_t*>(test::starFrameText),
                              std::strlen(test::starFrameText)},
                             traceTimestamp(laterBy(start, second)) + ", ");
            std::ofstream(pathOf(reviewed.folder.filePath("trace.csv")),
                          std::ios::binary | std::ios::app)
                << line;
        };
        const auto reload = [&page] {
            QSignalSpy opened(&page.review().review(), &RecordingReview::opened);
            page.activateWindow();
            QTest::keyClick(&page, Qt::Key_F5);
            return opened.wait(test::eventTimeoutMs);
        };
        append(3);
        QVERIFY(reload());
        QCOMPARE(page.review().review().recording()->store().size(), 4u);
        QCOMPARE(page.review().review().cursor(), 3u);
        page.review().review().moveTo(1);
        append(4);
        QVERIFY(reload());
        QCOMPARE(page.review().review().recording()->store().size(), 5u);
        QCOMPARE(page.review().review().cursor(), 1u);
    }

    // Its lines that cannot be read are never values: counted and named over the screens.
    void aFileWithLinesThatCannotBeReadOpensWithABanner() {
        QTemporaryDir folder;
        const QString file = folder.filePath("trace.csv");
        writeTrace(file, "2024-05-02 14.03.10, A,S,23x\n");
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        QVERIFY(opens(page, file));
        ElidedLabel* banner = page.review().timeline()->banner();
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), QString("1 line could not be read (the first at line 13)"));
        QVERIFY(banner->toolTip().contains("line 13 has 3 fields"));
        QCOMPARE(page.review().review().recording()->store().size(), 3u);
    }

    // The window starts on the Connection screen, which shows the device alone: a recording
    // opened there (a FILE on the command line, Open…, a drop) shows on Trends, whole.
    void aRecordingOpenedOverTheConnectionScreenShowsOnTrends() {
        QTemporaryDir folder;
        const QString file = folder.filePath("trace.csv");
        writeLongTrace(file, 120);
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        QCOMPARE(page.currentBody()->kind(), BodyKind::connection);
        QVERIFY(opens(page, file));
        QCOMPARE(page.currentBody()->kind(), BodyKind::trends);
        QCOMPARE(page.bodyName(), QString("trends_body"));
        test::settleLayout(page);
        TrendsView& view = *qobject_cast<TrendsBody*>(page.currentBody())->view();
        test::painted(*page.currentBody());
        QCOMPARE(view.span().from(), unixSeconds(start));
        QCOMPARE(view.span().to(), unixSeconds(start) + 120);
        QVERIFY(!view.timeLabels().empty());
        // Back to live, the Trends screen shows the device's run; a recording opened over
        // another screen stays on it.
        page.review().review().close();
        QCOMPARE(page.currentBody()->kind(), BodyKind::trends);
        page.chooseEntry(BodyKind::fresnel);
        QVERIFY(opens(page, file));
        QCOMPARE(page.currentBody()->kind(), BodyKind::fresnel);
    }

    // Over the charts, Home shows the whole recording as it shows the whole run live, and leaves
    // the cursor; the arrows and End stay the review's, and elsewhere Home is the first reading.
    // A double click shows the whole recording and leaves the cursor where its first click put
    // it.
    void homeAndADoubleClickShowTheWholeRecordingAndLeaveTheCursor_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x600") << QSize(1024, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void homeAndADoubleClickShowTheWholeRecordingAndLeaveTheCursor() {
        QFETCH(QSize, size);
        QTemporaryDir folder;
        const QString file = folder.filePath("trace.csv");
        writeLongTrace(file, 120);
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.resize(size);
        page.show();
        QVERIFY(opens(page, file));
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        test::settleLayout(page);
        TrendsView& view = *qobject_cast<TrendsBody*>(page.currentBody())->view();
        const RecordingReview& review = page.review().review();
        const std::int64_t first = unixSeconds(start);
        const auto zoomIn = [&] {
            view.span().show(first + 50, first + 90);
            view.spanChanged();
            test::painted(*page.currentBody());
        };
        const auto showsTheWholeRecording = [&] {
            test::painted(*page.currentBody());
            return view.span().from() == first && view.span().to() == first + 120;
        };

        zoomIn();
        QVERIFY(!showsTheWholeRecording());
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_Home);
        QVERIFY(showsTheWholeRecording());
        QCOMPARE(review.cursor(), 119u);
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(review.cursor(), 118u);
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(review.cursor(), 119u);
        QVERIFY(showsTheWholeRecording());

        // Clicks as the window system makes them: the charts get a press, a release, the double
        // click and a release.
        zoomIn();
        const QPoint at(static_cast<int>(std::lround(view.xOf(static_cast<double>(first + 60)))),
                        view.plotRect(0).center().y());
        QTest::mouseDClick(page.windowHandle(), Qt::LeftButton, {}, view.mapTo(&page, at));
        QVERIFY(showsTheWholeRecording());
        QCOMPARE(review.cursor(), 60u);
        QCOMPARE(view.cursorTime(), std::optional(first + 60));
        // Where the second press reaches the charts too, its release is still no click.
        zoomIn();
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        QTest::mouseDClick(&view, Qt::LeftButton, {}, at);  // the double click event alone
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
        QVERIFY(showsTheWholeRecording());
        QCOMPARE(review.cursor(), 60u);
        // A click after it moves the cursor again.
        const QPoint later(static_cast<int>(std::lround(view.xOf(static_cast<double>(first + 90)))),
                           at.y());
        QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {}, view.mapTo(&page, later));
        QCOMPARE(review.cursor(), 90u);

        page.chooseEntry(BodyKind::data);
        QTest::keyClick(&page, Qt::Key_Home);
        QCOMPARE(review.cursor(), 0u);
    }

    // A journal's damaged record is skipped, as the recovery offer skips it, and said over the
    // screens in the offer's words.
    void aJournalWithADamagedRecordOpensWithABanner() {
        QTemporaryDir folder;
        const QString file = folder.filePath("run.ktrace");
        writeRecording(RecordingKind::journal, file);
        QByteArray bytes = bytesIn(file);
        const auto record = static_cast<qsizetype>(
            (static_cast<std::uint64_t>(bytes.size()) - journal::headerSize) / 3);
        const auto second = static_cast<qsizetype>(journal::headerSize) + record;
        bytes[second + 18 + 5] = static_cast<char>(bytes[second + 18 + 5] ^ 1);  // a digit
        {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(bytes);
        }
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.resize(1024, 600);
        page.show();
        QVERIFY(opens(page, file));
        QCOMPARE(page.review().review().recording()->store().size(), 2u);
        ElidedLabel* banner = page.review().timeline()->banner();
        test::settleLayout(page);
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), QString("1 damaged record skipped"));
        QCOMPARE(banner->shownText(), QString("1 damaged record skipped"));
    }

    void aFileThatDoesNotOpenIsSaidAndTheScreensStayLive() {
        QTemporaryDir folder;
        const QString notes = folder.filePath("notes.txt");
        std::ofstream(pathOf(notes)) << "shopping list\n";
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.show();
        QSignalSpy refused(&page.review(), &WindowReview::notOpened);
        page.review().open(pathOf(notes));
        QVERIFY(refused.wait(test::eventTimeoutMs));
        QVERIFY(refused.front().front().toString().contains("notes.txt is no recording"));
        QVERIFY(!page.review().review().active());
        QTRY_VERIFY_WITH_TIMEOUT(
            [] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(widget);
                    if (box != nullptr && box->isVisible() &&
                        box->text().contains("notes.txt is no recording")) {
                        return true;
                    }
                }
                return false;
            }(),
            test::eventTimeoutMs);
        QCOMPARE(page.appBar()->title(), qtext(appTitle));
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::ReviewWindowTest>(argc, argv);
}
#include "review_window_test.moc"
