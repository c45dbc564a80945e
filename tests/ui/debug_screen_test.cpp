// The Debug screen: the trace view and its following of the end, and the CSV export.
#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QClipboard>
#include <QEasingCurve>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThreadPool>
#include <QToolButton>
#include <QWheelEvent>
#include <QtConcurrent>
#include <QtTest>

#include <set>
#include <sstream>

#include "acquisition/trace.h"
#include "acquisition/trace_escapes.h"
#include "bodies/debug_body.h"
#include "bodies/line_motion.h"
#include "file_size_limit.h"
#include "frames_text.h"
#include "qt_text.h"
#include "recordings/trace_csv_reader.h"
#include "trace_export.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

namespace {

constexpr LocalTime pollTime{2024, 5, 2, 14, 3, 7};

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

QString readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QStringList linesOf(const std::string& text) {
    QStringList lines = QString::fromStdString(text).split('\n');
    lines.removeLast();  // after the last line feed
    return lines;
}

// A screen over its own trace and frame buffer, saving into a Downloads folder of the test's.
struct DebugFixture {
    std::vector<std::uint8_t> trameBuffer;
    QTemporaryDir journals;
    TempoData trace{journals.filePath("run.ktrace").toStdString(), pollTime};
    FixedClock clock{LocalTime{2024, 3, 5, 0, 5, 0}};
    test::TestDownloadsFolder downloads;
    DebugBody screen{trace, clock};

    // The screen shown at 800 × 400 over a trace of that many frames, not drawn yet.
    bool shownWithFrames(int frames) {
        screen.resize(800, 400);
        screen.show();
        for (int i = 0; i < frames; ++i) {
            frameArrives();
        }
        return QTest::qWaitForWindowExposed(&screen);
    }

    // The lines the view paints, shown at 800 × 400 when it was not shown yet.
    QStringList painted() {
        if (!screen.isVisible()) {
            screen.resize(800, 400);
            screen.show();
            (void)QTest::qWaitForWindowExposed(&screen);
        }
        screen.traceView()->viewport()->repaint();
        return screen.traceView()->paintedLines();
    }

    void frameArrives(std::string_view frame = test::starFrameText) {
        trameBuffer = bytes(frame);
        saveDataIntoTempoClass(trace, trameBuffer, pollTime);
    }
    ExportOutcome save() {
        QSignalSpy done(&screen, &DebugBody::saved);
        screen.saveCSVFile();
        done.wait(test::eventTimeoutMs);
        return done.isEmpty() ? ExportOutcome{} : done.first().first().value<ExportOutcome>();
    }
};

QRadioButton* choice(DebugBody& screen, const QString& text) {
    for (QAbstractButton* button : screen.timestampChoices()->buttons()) {
        if (button->text() == text) {
            return qobject_cast<QRadioButton*>(button);
        }
    }
    return nullptr;
}

}  // namespace

class DebugScreenTest : public QObject {
    Q_OBJECT

  private slots:
    // The move to the end shows at every millisecond the value the eased animation drawn on
    // frames of 50 ms would, and wakes only at the frames where that value changes: the four
    // lines of a frame are drawn in three repaints, not four.
    void theMoveToTheEndShowsWhatTheAnimationWould_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("wakes");
        QTest::newRow("four lines") << 0 << 4 << 3;
        QTest::newRow("one line") << 7 << 8 << 1;
        QTest::newRow("back up") << 10 << 3 << 3;
        QTest::newRow("a long way") << 0 << 400 << 4;
    }
    void theMoveToTheEndShowsWhatTheAnimationWould() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, wakes);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment({0.42, 0}, {0.58, 1}, {1, 1});
        const std::vector<int> times = LineMotion::drawnTimes(from, to, DebugBody::followMs);
        QCOMPARE(static_cast<int>(times.size()), std::abs(to - from));
        QVERIFY(times.back() <= DebugBody::followMs);
        QVERIFY(std::is_sorted(times.begin(), times.end()));
        QCOMPARE(static_cast<int>(std::set<int>(times.begin(), times.end()).size()), wakes);
        const int direction = to > from ? 1 : -1;
        for (int ms = 0; ms <= DebugBody::followMs; ++ms) {
            const int frame = ms / LineMotion::frameMs * LineMotion::frameMs;
            const double progress = curve.valueForProgress(double(frame) / DebugBody::followMs);
            const int animated = int(from + (to - from) * progress);
            const auto steps = std::upper_bound(times.begin(), times.end(), ms) - times.begin();
            QCOMPARE(from + direction * static_cast<int>(steps), animated);
        }
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 500);
        bar.setValue(from);
        LineMotion motion(bar, DebugBody::followMs);
        motion.start(to);
        QVERIFY(motion.running() || std::abs(to - from) == 0);
        motion.setCurrentTime(DebugBody::followMs);
        QCOMPARE(bar.value(), to);
        QVERIFY(!motion.running());
    }

    // The view reads any lines through their small interface, not only a journal's: here a
    // recording's lines held in memory, in either form.
    void theViewShowsAnyLinesItIsGiven() {
        struct HeldLines : TraceLines {
            std::vector<std::string> raw{"A,S,1", "B,S,2", "C,S,3"};
            std::uint64_t lineCount() const override { return raw.size(); }
            std::vector<std::string> lines(std::uint64_t first, std::size_t count,
                                           TraceForm form) const override {
                std::vector<std::string> some;
                for (auto line = first; line < raw.size() && some.size() < count; ++line) {
                    some.push_back((form == TraceForm::timestamped ? "t, " : "") + raw[line]);
                }
                return some;
            }
            std::size_t longestLine(TraceForm) const override { return 8; }
        } held;
        TraceView view(held);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.viewport()->repaint();
        QCOMPARE(view.paintedLines(), (QStringList{"t, A,S,1", "t, B,S,2", "t, C,S,3"}));
        view.setForm(TraceForm::raw);
        view.viewport()->repaint();
        QCOMPARE(view.paintedLines(), (QStringList{"A,S,1", "B,S,2", "C,S,3"}));
    }

    // Wherever the view goes (a line down or up, a page, a jump and back), it paints exactly
    // the lines there, and reads from the trace only the lines it does not keep: a line or a
    // page away, nothing or the lines that came into view.
    void aMovedViewPaintsItsLinesAndReadsOnlyThoseItLacks() {
        struct CountedLines : TraceLines {
            mutable std::size_t read = 0;
            std::uint64_t lineCount() const override { return 1000; }
            std::vector<std::string> lines(std::uint64_t first, std::size_t count,
                                           TraceForm) const override {
                std::vector<std::string> some;
                for (auto line = first; line < lineCount() && some.size() < count; ++line) {
                    some.push_back("line " + std::to_string(line));
                }
                read += some.size();
                return some;
            }
            std::size_t longestLine(TraceForm) const override { return 9; }
        } counted;
        TraceView view(counted);
        view.setWholeLinesOnly(true);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        test::settleLayout(view);
        view.viewport()->repaint();
        const int rows = view.linesInView();
        const std::size_t screen = rows + 1u;  // and the row cut at the bottom
        QScrollBar* bar = view.verticalScrollBar();
        const struct {
            const char* name;
            int top;
            std::size_t linesRead;  // at most
        } moves[] = {
            {"a line down", 1, 0},          // read ahead with the first lines
            {"a line up", 0, 0},            // still kept
            {"a page down", rows, 0},       // read ahead too
            {"far down", 600, 2 * screen},  // the view and a screen past it
            {"a line up there", 599, 1},    // the one line that came into view
            {"the end", bar->maximum(), 2 * screen},
            {"back to the top", 0, 2 * screen},
        };
        for (const auto& move : moves) {
            const std::size_t before = counted.read;
            bar->setValue(move.top);
            view.viewport()->repaint();
            QStringList expected;
            for (int row = 0; row < rows; ++row) {
                expected << QString("line %1").arg(move.top + row);
            }
            QVERIFY2(view.paintedLines().mid(0, rows) == expected, move.name);
            QVERIFY2(
                counted.read - before <= move.linesRead,
                qPrintable(QString("%1: %2 lines read").arg(move.name).arg(counted.read - before)));
        }
    }

    // Before any line, the screen says what to do in the trace's place.
    void anEmptyTraceSaysWhatToDo() {
        DebugFixture f;
        f.screen.resize(800, 400);
        f.screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.screen));
        QVERIFY(f.screen.emptyNoteLine()->isVisible());
        QCOMPARE(f.screen.emptyNoteLine()->text(),
                 QString("Not connected: choose a port on the Connection screen"));
        f.frameArrives();
        f.screen.tick();
        QVERIFY(!f.screen.emptyNoteLine()->isVisible());
        QVERIFY(f.screen.traceView()->isVisible());
    }

    void beforeAnyFrameThereIsNoTraceView() {
        DebugFixture f;
        QVERIFY(f.screen.traceView()->isHidden());
        QVERIFY(choice(f.screen, "Yes")->isChecked());
        // The tooltip names the folder the file goes to, as it is when the tooltip shows.
        QCOMPARE(f.screen.saveButton()->toolTip(),
                 "save CSV file (" + test::native(f.downloads.path() + "/documentsKelvaro") + ")");
        test::TestDownloadsFolder moved;
        QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), QPoint(4, 4));
        QApplication::sendEvent(f.screen.saveButton(), &hover);
        QCOMPARE(f.screen.saveButton()->toolTip(),
                 "save CSV file (" + test::native(moved.path() + "/documentsKelvaro") + ")");
    }

    // Garbage from a wrong line speed makes no frame at all: the user still sees what arrives,
    // under the trace and never in it (nor in the file).
    void bytesThatMadeNoFrameShowUnderTheTraceEvenBeforeAnyFrame() {
        DebugFixture f;
        RejectedBytes rejected;
        f.screen.showRejectedFrom(rejected);
        f.screen.resize(900, 600);
        f.screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.screen));
        QVERIFY(f.screen.rejectedLine()->isHidden());

        rejected.add(bytes("\xF8\x80x\n"), pollTime);
        f.screen.tick();
        QVERIFY(f.screen.rejectedLine()->isVisible());
        QCOMPARE(f.screen.rejectedLine()->text(),
                 QString("Bytes that made no frame (4 in all, the newest at 2024-05-02 14.03.07):\n"
                         "<f8><80>x<0a>"));
        QVERIFY(f.screen.traceView()->isHidden());

        // A long run of escapes has no space to break at: it is broken between escapes within
        // the screen instead of widening the window past the screen's edge.
        rejected.add(std::vector<std::uint8_t>(RejectedBytes::kept, 0xF8), pollTime);
        f.screen.tick();
        QVERIFY(f.screen.minimumSizeHint().width() <= f.screen.width());
        QVERIFY(f.screen.rejectedLine()->text().split('\n').size() > 1);

        f.frameArrives();
        f.screen.tick();
        QVERIFY(!f.painted().join('\n').contains("f8"));
    }

    // Once good frames have come for a minute after the last bytes that made no frame, their
    // panel folds to a button that opens it again; more such bytes open it by themselves.
    void thePanelOfRejectedBytesFoldsOnceTheLineIsGood() {
        DebugFixture f;
        RejectedBytes rejected;
        f.screen.showRejectedFrom(rejected);
        f.screen.resize(900, 600);
        f.screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.screen));
        rejected.add(bytes("\xF8\x80x\n"), pollTime);
        f.screen.tick();
        const auto at = [&f](std::int64_t ms) {
            f.clock.set(LocalTime{2024, 3, 5, 0, 5, 0}, ms);
            f.screen.tick();
        };
        at(DebugBody::foldRejectedAfterMs);  // a minute, but no good frame yet
        QVERIFY(f.screen.rejectedLine()->isVisible());
        f.frameArrives();
        at(DebugBody::foldRejectedAfterMs - 1);
        QVERIFY(f.screen.rejectedLine()->isVisible());
        at(DebugBody::foldRejectedAfterMs);
        QVERIFY(!f.screen.rejectedLine()->isVisible());
        QVERIFY(f.screen.rejectedToggle()->isVisible());
        QCOMPARE(f.screen.rejectedToggle()->text(), QString("Show the 4 bytes that made no frame"));

        rejected.add(bytes("\xF8"), pollTime);
        f.screen.tick();
        QVERIFY(f.screen.rejectedLine()->isVisible());
        QVERIFY(!f.screen.rejectedToggle()->isVisible());

        f.frameArrives();
        at(3 * DebugBody::foldRejectedAfterMs);
        QVERIFY(f.screen.rejectedToggle()->isVisible());
        QTest::mouseClick(f.screen.rejectedToggle(), Qt::LeftButton);
        QVERIFY(f.screen.rejectedLine()->isVisible());
        f.frameArrives();
        at(10 * DebugBody::foldRejectedAfterMs);  // opened by the user: it stays
        QVERIFY(f.screen.rejectedLine()->isVisible());
    }

    void theRejectedBytesPanelShowsWholeRowsAndAButtonToOpenIt_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024 x 600") << QSize(1024, 600);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    }

    // Each row of the panel is whole within its width and its height, no escape is broken
    // between two rows, and when the bytes take more rows than it has, the oldest are left out
    // after a visible "…". Folded, it is a button that Tab reaches and Space presses.
    void theRejectedBytesPanelShowsWholeRowsAndAButtonToOpenIt() {
        QFETCH(QSize, size);
        DebugFixture f;
        RejectedBytes rejected;
        f.screen.showRejectedFrom(rejected);
        f.screen.resize(size);
        f.screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.screen));
        std::vector<std::uint8_t> noise;
        for (int i = 0; i < 300; ++i) {
            noise.push_back(static_cast<std::uint8_t>(i % 5 == 0 ? 'f' : 0xE6 + i % 7));
        }
        rejected.add(noise, pollTime);
        f.screen.tick();
        test::settleLayout(f.screen);
        QLabel* panel = f.screen.rejectedLine();
        const QStringList rows = panel->text().split('\n');
        QCOMPARE(rows.size(), DebugBody::rejectedRows);
        QVERIFY(rows[1].startsWith(QChar(0x2026)));
        const QFontMetrics metrics(panel->font());
        const QRect room = panel->contentsRect();
        for (const QString& row : rows) {
            QVERIFY2(metrics.horizontalAdvance(row) <= room.width(), qPrintable(row));
        }
        for (const QString& row : rows.mid(1)) {
            // Escapes are whole: every "<" has its two digits and its ">" in the same row.
            static const QRegularExpression split("<[0-9a-f]{0,1}$|^[0-9a-f]{0,2}>");
            QVERIFY2(!row.contains(split), qPrintable(row));
        }
        QVERIFY(rows.last().endsWith(qtext(escapedDeviceBytes(std::span(noise).last(4)))));
        // The last row is painted whole: the panel is as tall as its rows.
        QVERIFY(room.height() >= metrics.boundingRect(room, Qt::AlignLeft, panel->text()).height());
        QVERIFY(panel->geometry().bottom() < f.screen.saveButton()->geometry().top());

        f.frameArrives();
        f.clock.set(LocalTime{2024, 3, 5, 0, 5, 0}, DebugBody::foldRejectedAfterMs);
        f.screen.tick();
        QPushButton* toggle = f.screen.rejectedToggle();
        QVERIFY(toggle->isVisible());
        QVERIFY(!toggle->isFlat());
        QVERIFY(toggle->focusPolicy() & Qt::TabFocus);
        toggle->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(panel->isVisible());
        test::saveScreenshot(f.screen, QString("debug-rejected-%1").arg(size.width()), size);
    }

    void aFrameThatWasNotStoredIsShownEscapedMarkedAndSaved_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024 x 600") << QSize(1024, 600);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    }

    // A frame with a byte above 127 is painted as it came, its byte escaped, in the colour of a
    // fault and marked as not stored; the CSV holds the same line, which its reader refuses.
    void aFrameThatWasNotStoredIsShownEscapedMarkedAndSaved() {
        QFETCH(QSize, size);
        DebugFixture f;
        f.screen.resize(size);
        f.screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.screen));
        std::string frame = test::starFrameText;
        frame.replace(frame.find("2298"), 1, "\xE6");
        f.frameArrives();
        f.frameArrives(frame);
        f.frameArrives();
        f.screen.tick();
        test::settleLayout(f.screen);
        const QString marked =
            "2024-05-02 14.03.07, B,S,<e6>298,48,-20,1050,-380,1045,-385,950,"
            "-80,10,not stored";
        const QStringList painted = f.painted();
        QCOMPARE(painted.size(), 12);
        QCOMPARE(painted[5], marked);
        for (int row : {4, 6, 7}) {
            QVERIFY(painted[row].endsWith(",not stored"));
        }
        TraceView* view = f.screen.traceView();
        const QImage shot = view->viewport()->grab().toImage();
        const int height = view->fontMetrics().lineSpacing();
        const auto faultPixels = [&](int row) {
            int count = 0;
            for (int y = row * height; y < (row + 1) * height; ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    count += shot.pixelColor(x, y) == TraceView::faultColor();
                }
            }
            return count;
        };
        QVERIFY(faultPixels(5) > 20);
        QCOMPARE(faultPixels(1), 0);
        choice(f.screen, "No")->click();
        QCOMPARE(f.painted()[5], QString("B,S,<e6>298,48,-20,1050,-380,1045,-385,950,-80,10,"
                                         "not stored"));

        const ExportOutcome outcome = f.save();
        QVERIFY(outcome.saved);
        const QString csv = readAll(outcome.path);
        QCOMPARE(csv.split('\n')[5], marked);
        std::istringstream in(csv.toStdString());
        UnreadableLines unreadable;
        int frames = 0;
        readTraceCsv(
            *in.rdbuf(), [&](const FrameRecords&, const LocalTime&, FileLines) { ++frames; },
            unreadable);
        QCOMPARE(frames, 2);
        QCOMPARE(unreadable.count, std::uint64_t{4});
        QCOMPARE(QString::fromStdString(unreadable.firstReason),
                 QString("line 5 is of a frame that was not stored"));
        test::saveScreenshot(f.screen, QString("debug-not-stored-%1").arg(size.width()), size);
    }

    void aBreakInTheStreamIsMarkedBetweenTheLines_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024 x 600") << QSize(1024, 600);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    }

    // Where the port was lost and came back, a rule with the two times is painted between the
    // last line before and the first after; the text and the file are as they were.
    void aBreakInTheStreamIsMarkedBetweenTheLines() {
        QFETCH(QSize, size);
        DebugFixture f;
        f.screen.resize(size);
        f.screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.screen));
        const LocalTime lost{2024, 5, 2, 14, 34, 22};
        const LocalTime back{2024, 5, 2, 14, 35, 1};
        saveDataIntoTempoClass(f.trace, bytes(test::starFrameText), lost);
        f.trace.newStream();
        saveDataIntoTempoClass(f.trace, bytes(test::starFrameText), back);
        f.screen.tick();
        test::settleLayout(f.screen);
        const QStringList painted = f.painted();
        QCOMPARE(painted.size(), 8);
        QVERIFY(painted[3].startsWith("2024-05-02 14.34.22, ABC"));
        QVERIFY(painted[4].startsWith("2024-05-02 14.35.01, A"));
        QStringList marks(8);
        marks[4] =
            QString::fromUtf8("\u2014 connection lost after 14.34.22, back at 14.35.01 \u2014");
        QCOMPARE(f.screen.traceView()->paintedBreaks(), marks);
        TraceView* view = f.screen.traceView();
        const QImage shot = view->viewport()->grab().toImage();
        const int y = 4 * view->fontMetrics().lineSpacing();
        QCOMPARE(shot.pixelColor(2, y), TraceView::faultColor());
        QVERIFY(shot.pixelColor(2, y - 3) != TraceView::faultColor());
        QCOMPARE(f.trace.lineCount(), std::uint64_t{8});
        QVERIFY(!QString::fromStdString(f.trace.timestampedText()).contains("connection"));
        test::saveScreenshot(f.screen, QString("debug-break-%1").arg(size.width()), size);
    }

    // A break that comes while the view follows its end is brought in by the move to the end:
    // on screen its mark is whole, the half in the row above the break included.
    void aBreakComingInWhileFollowingIsMarkedWholeOnScreen() {
        DebugFixture f;
        QVERIFY(f.shownWithFrames(30));
        f.screen.tick();
        test::settleLayout(f.screen);
        TraceView* view = f.screen.traceView();
        QScrollBar* bar = view->verticalScrollBar();
        f.screen.tick();
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), test::eventTimeoutMs);
        const std::uint64_t breakLine = f.trace.lineCount();
        f.trace.newStream();
        saveDataIntoTempoClass(f.trace, bytes(test::starFrameText),
                               LocalTime{2024, 5, 2, 14, 9, 0});
        f.screen.tick();
        auto* animation = f.screen.findChild<LineMotion*>();
        if (animation->running()) {
            animation->setCurrentTime(DebugBody::followMs);
        }
        QCOMPARE(bar->value(), bar->maximum());
        QTest::qWait(50);  // the paints of the move reach the screen
        const int height = view->fontMetrics().lineSpacing();
        const int row = static_cast<int>(breakLine - view->topLine());
        QCOMPARE(
            view->paintedBreaks().value(row),
            QString::fromUtf8("\u2014 connection lost after 14.03.07, back at 14.09.00 \u2014"));
        const QImage shown = f.screen.screen()->grabWindow(f.screen.winId()).toImage();
        const QPoint origin = view->viewport()->mapTo(&f.screen, QPoint(0, 0));
        int above = 0;
        for (int y = origin.y() + (row - 1) * height; y < origin.y() + row * height - 2; ++y) {
            for (int x = origin.x(); x < origin.x() + view->viewport()->width(); ++x) {
                above += shown.pixelColor(x, y) == TraceView::faultColor();
            }
        }
        QVERIFY2(above > 10, qPrintable(QString::number(above)));
    }

    // A press in a following view stops the following: what the user selects stays in view
    // while frames come, the button held or let go, until "Follow" brings the end back.
    void aPressStopsTheFollowingAndTheSelectionStaysInView() {
        DebugFixture f;
        QVERIFY(f.shownWithFrames(40));
        f.screen.tick();
        test::settleLayout(f.screen);
        TraceView* view = f.screen.traceView();
        QScrollBar* bar = view->verticalScrollBar();
        f.screen.tick();
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), test::eventTimeoutMs);
        QVERIFY(f.screen.autoScroll());
        const int height = view->fontMetrics().lineSpacing();
        const QStringList before = f.painted();
        const QPoint from(20, 2 * height + height / 2);
        const QPoint to(200, 5 * height + height / 2);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QVERIFY(!f.screen.autoScroll());
        QMouseEvent drag(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drag);
        const QString selected = view->selectedText();
        QVERIFY(!selected.isEmpty());
        auto* animation = f.screen.findChild<LineMotion*>();
        for (int second = 0; second < 5; ++second) {
            f.frameArrives();
            f.screen.tick();
            QVERIFY(!animation->running());
            QCOMPARE(f.painted().mid(2, 4), before.mid(2, 4));
        }
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        f.frameArrives();
        f.screen.tick();
        QCOMPARE(f.painted().mid(2, 4), before.mid(2, 4));
        QCOMPARE(view->selectedText(), selected);
        QVERIFY(f.screen.followButton()->isVisible());
        QTest::mouseClick(f.screen.followButton(), Qt::LeftButton);
        f.screen.tick();
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), test::eventTimeoutMs);
        QVERIFY(f.screen.autoScroll());

        // A selection made at the very end: copying it, or moving on with Tab, moves nothing,
        // and so does not follow again.
        const QStringList atEnd = f.painted();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), view->selectedText());
        QTest::keyClick(view, Qt::Key_Tab);
        QTest::qWait(0);
        QVERIFY(!f.screen.autoScroll());
        f.frameArrives();
        f.screen.tick();
        QCOMPARE(f.painted().mid(0, atEnd.size()), atEnd);  // and the lines below, cut
    }

    // On X11 a selection made with the mouse is also the primary selection, pasted with the
    // middle button. The offscreen platform of the suite has none: this runs on a display.
    void aSelectionFillsThePrimarySelection() {
        if (!QApplication::clipboard()->supportsSelection()) {
            QSKIP("this platform has no primary selection");
        }
        DebugFixture f;
        QVERIFY(f.shownWithFrames(1));
        f.screen.tick();
        QApplication::processEvents();
        QWidget* viewport = f.screen.traceView()->viewport();
        const int line = f.screen.traceView()->fontMetrics().height();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(4, line / 2));
        QTest::mouseMove(viewport, QPoint(viewport->width() - 4, line / 2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 4, line / 2));
        QVERIFY(f.screen.traceView()->hasSelection());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(QClipboard::Selection),
                                  f.screen.traceView()->selectedText(), test::eventTimeoutMs);
    }

    void aFrameShowsTheTimestampedTraceAndNoShowsItPlain() {
        DebugFixture f;
        f.frameArrives();
        f.screen.tick();
        QVERIFY(!f.screen.traceView()->isHidden());
        QVERIFY(f.painted().first().startsWith("2024-05-02 14.03.07, A,S,2301"));
        choice(f.screen, "No")->click();
        QVERIFY(f.painted().first().startsWith("A,S,2301"));
        QVERIFY(f.painted().last().startsWith("ABC,S,2301,150"));
        f.screen.resize(1280, 664);
        test::saveScreenshot(f.screen, "debug-plain");
    }

    // Each refresh adds what came since the last one, and nothing twice. A poll that finds no
    // frame (noise, a wrong line speed) leaves the frames kept before in view.
    void theViewGrowsWithTheTraceAndStaysWhenAPollFindsNoFrame() {
        DebugFixture f;
        f.frameArrives();
        f.screen.tick();
        f.frameArrives();
        f.screen.tick();
        QCOMPARE(f.painted(), linesOf(f.trace.timestampedText()));
        f.trameBuffer.clear();
        f.screen.tick();
        QVERIFY(!f.screen.traceView()->isHidden());
        QCOMPARE(f.painted(), linesOf(f.trace.timestampedText()));
        f.frameArrives();
        f.screen.tick();
        QVERIFY(!f.screen.traceView()->isHidden());
        QCOMPARE(f.painted().size(), 12);
    }

    // Opened on a long trace, the screen shows its end from the first paint, not a tick later.
    void aScreenOpenedOnALongTraceShowsItsEndAtOnce() {
        DebugFixture f;
        for (int i = 0; i < 100; ++i) {
            f.frameArrives();
        }
        DebugBody screen(f.trace, f.clock);
        screen.resize(800, 400);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QCoreApplication::processEvents();
        const QScrollBar* bar = screen.traceView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        screen.traceView()->viewport()->repaint();
        QCOMPARE(screen.traceView()->paintedLines().last(),
                 linesOf(f.trace.timestampedText()).last());
    }

    // Frames arrive whenever the device sends them: during the 200 ms animation towards the end
    // and after it. For a minute of ticks the view keeps following, and each frame is in view
    // within two ticks.
    void theViewFollowsItsEndWhateverTheTimingOfFrames() {
        DebugFixture f;
        QVERIFY(f.shownWithFrames(30));
        f.screen.tick();
        QScrollBar* bar = f.screen.traceView()->verticalScrollBar();
        auto* animation = f.screen.findChild<LineMotion*>();
        QVERIFY(animation);
        for (int second = 0; second < 60; ++second) {
            f.frameArrives();
            f.screen.tick();  // starts the animation, then appends the frame
            // Half way through the animation, or at its end.
            if (animation->running()) {
                animation->setCurrentTime(second % 3 == 0 ? DebugBody::followMs / 2
                                                          : DebugBody::followMs);
            }
            if (second % 2 == 0) {
                f.frameArrives();  // while the animation runs, or just after it
            }
            QVERIFY2(f.screen.autoScroll(), qPrintable(QString("second %1").arg(second)));
        }
        f.screen.tick();
        f.screen.tick();
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), test::eventTimeoutMs);
        QVERIFY(f.screen.autoScroll());
    }

    // Each refresh brings the view to the end that it takes in: once its animation is over, the
    // newest line is the last one painted, whole, with nothing cut below it.
    void aFollowingViewEndsWithTheNewestLineWhole() {
        DebugFixture f;
        QVERIFY(f.shownWithFrames(30));
        f.screen.tick();
        test::settleLayout(f.screen);
        auto* animation = f.screen.findChild<LineMotion*>();
        TraceView& view = *f.screen.traceView();
        for (int second = 0; second < 3; ++second) {
            f.frameArrives();
            f.screen.tick();
            if (animation->running()) {
                animation->setCurrentTime(DebugBody::followMs);
            }
            QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
            const QStringList painted = f.painted();
            QCOMPARE(painted.last(), linesOf(f.trace.timestampedText()).last());
            QVERIFY(painted.size() * view.fontMetrics().lineSpacing() <= view.viewport()->height());
        }
    }

    // While the move to the end brings new lines in, the room below the last whole line shows
    // no slice of the next one; a view the user moved away shows it, as a text view does.
    void aFollowingViewShowsNoSliceOfTheLinesToCome() {
        DebugFixture f;
        QVERIFY(f.shownWithFrames(30));
        f.screen.tick();
        // The view shown at its first line takes its room from the layout's next pass: measured
        // before, the room below the last line was that of a passing height.
        test::settleLayout(f.screen);
        TraceView& view = *f.screen.traceView();
        const int lineHeight = view.fontMetrics().lineSpacing();
        // Room for half a line or so below the last whole one: more than the blank top of a
        // line (a font's ink starts a few pixels into it), so that a slice would show.
        for (int taller = 0; view.viewport()->height() % lineHeight < lineHeight / 3; ++taller) {
            QVERIFY(taller < 2 * lineHeight);
            f.screen.resize(800, f.screen.height() + 1);
            test::settleLayout(f.screen);
        }
        const auto bottomSliceIsBare = [&] {
            view.viewport()->repaint();
            const QImage image = view.viewport()->grab().toImage();
            const QRgb ground = view.palette().color(QPalette::Base).rgb();
            for (int y = view.linesInView() * lineHeight; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) != ground) {
                        return false;
                    }
                }
            }
            return true;
        };
        f.frameArrives();
        f.screen.tick();  // the move starts: the new lines are below the view
        QVERIFY(f.screen.findChild<LineMotion*>()->running());
        QVERIFY(bottomSliceIsBare());
        f.screen.findChild<LineMotion*>()->setCurrentTime(DebugBody::followMs / 2);
        QVERIFY(bottomSliceIsBare());

        view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.autoScroll(), test::eventTimeoutMs);
        QVERIFY(!bottomSliceIsBare());
    }

    // Yes and No show the same lines: a view that followed follows on, and one scrolled away
    // keeps the same frame at the top.
    void switchingYesAndNoKeepsThePlace() {
        DebugFixture f;
        QVERIFY(f.shownWithFrames(40));
        f.screen.tick();
        test::settleLayout(f.screen);
        f.screen.tick();
        QScrollBar* bar = f.screen.traceView()->verticalScrollBar();
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), test::eventTimeoutMs);
        choice(f.screen, "No")->click();
        QVERIFY(f.screen.autoScroll());
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(50);
        QVERIFY(!f.screen.autoScroll());
        const auto topLineShown = [&] { return f.painted().first(); };
        const QString topLine = topLineShown();
        choice(f.screen, "Yes")->click();
        QVERIFY(!f.screen.autoScroll());
        QCOMPARE(bar->value(), 50);
        QCOMPARE(topLineShown(), "2024-05-02 14.03.07, " + topLine);
    }

    // A wheel over the view is a user's scroll: it stops the following even while the view is
    // moving to the end by itself.
    void aWheelDuringTheAnimationStopsTheFollowing() {
        DebugFixture f;
        QVERIFY(f.shownWithFrames(40));
        f.screen.tick();
        test::settleLayout(f.screen);  // laid out with the trace shown, at its end
        f.frameArrives();
        f.screen.tick();  // the new lines are taken in
        f.screen.tick();  // the animation to the new end starts
        const auto* animation = f.screen.findChild<LineMotion*>();
        QVERIFY(animation->running());
        QWidget* viewport = f.screen.traceView()->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.autoScroll(), test::eventTimeoutMs);
        const int kept = f.screen.traceView()->verticalScrollBar()->value();
        QVERIFY(!animation->running());  // it moves the view no more
        QCOMPARE(f.screen.traceView()->verticalScrollBar()->value(), kept);
    }

    void scrollingAwayStopsTheFollowingAndTheVeryEndResumesIt() {
        DebugFixture f;
        QVERIFY(f.shownWithFrames(40));
        f.screen.tick();
        test::settleLayout(f.screen);
        QScrollBar* bar = f.screen.traceView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        f.screen.tick();  // the animation to the end
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), test::eventTimeoutMs);
        QVERIFY(f.screen.autoScroll());
        bar->setValue(bar->maximum() / 2);
        QVERIFY(!f.screen.autoScroll());
        const int kept = bar->value();
        f.frameArrives();
        f.screen.tick();
        QVERIFY(!f.screen.findChild<LineMotion*>()->running());  // nothing moves the view
        QCOMPARE(bar->value(), kept);                            // it stays put
        bar->setValue(bar->maximum());
        QVERIFY(f.screen.autoScroll());
        QVERIFY(!f.screen.followButton()->isVisible());
        bar->setValue(0);
        QVERIFY(!f.screen.autoScroll());

        // A button says the view no longer follows, and brings it back to the end.
        QVERIFY(f.screen.followButton()->isVisible());
        f.frameArrives();
        QTest::mouseClick(f.screen.followButton(), Qt::LeftButton);
        QVERIFY(f.screen.autoScroll());
        QVERIFY(!f.screen.followButton()->isVisible());
        f.screen.tick();
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), test::eventTimeoutMs);
        QVERIFY(f.screen.autoScroll());
    }

    // A trace longer than the screen: a click, a scroll and a Shift+click select exactly the text
    // between the two places, whatever lies off screen; Ctrl+C copies it, Ctrl+A all of it. A
    // drag past the bottom scrolls on, as a user's scroll.
    void aSelectionAcrossScreensCopiesExactlyItsText() {
        DebugFixture f;
        QVERIFY(f.shownWithFrames(100));  // 400 lines
        f.screen.tick();
        test::settleLayout(f.screen);
        TraceView* view = f.screen.traceView();
        QVERIFY(view->linesInView() < 100);
        const QStringList all = linesOf(f.trace.timestampedText());
        const QFontMetricsF metrics(view->font());
        const auto pointOf = [&](int row, int column) {
            return QPoint(static_cast<int>(4 + column * metrics.horizontalAdvance('M') + 1),
                          static_cast<int>((row + 0.5) * metrics.lineSpacing()));
        };
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(10);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(2, 25));
        bar->setValue(300);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, pointOf(5, 7));
        QString expected = all[12].mid(25);
        for (int line = 13; line <= 305; ++line) {
            expected += '\n' + (line == 305 ? all[line].left(7) : all[line]);
        }
        QCOMPARE(view->selectedText(), expected);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), expected);

        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(f.trace.timestampedText()));

        bar->setValue(100);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(0, 0));
        const QPoint below(5, view->viewport()->height() + 5);  // before the first character
        QMouseEvent drag(QEvent::MouseMove, below, view->viewport()->mapToGlobal(below),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drag);
        QCOMPARE(bar->value(), 101);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.autoScroll(), test::eventTimeoutMs);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, below);
        // From the top line of before to the start of the bottom line of now.
        QCOMPARE(view->selectedText(), all.mid(100, view->linesInView()).join('\n') + '\n');

        bar->setValue(0);
        view->select({1, 21}, {3, 30});
        test::saveScreenshot(f.screen, "debug-selection");
    }

    // More lines than the clipboard takes: the first of them are copied, and the screen says so.
    void aCopyLargerThanTheClipboardTakesSaysWhatItCopied() {
        DebugFixture f;
        QVERIFY(f.shownWithFrames(25'001));  // 100,004 lines
        f.screen.tick();
        TraceView* view = f.screen.traceView();
        view->selectAll();
        view->copy();
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied.count('\n'), qsizetype{TraceView::copiedLinesAtMost});
        QVERIFY(QString::fromStdString(f.trace.timestampedText()).startsWith(copied));
        QCOMPARE(f.screen.outcomeLine()->text(),
                 QString("Copied the first 100,000 of the 100,004 selected lines; the CSV file "
                         "holds the whole trace"));
    }

    void aSaveWritesTheTimestampedTraceWhateverTheChoiceAndSaysWhere() {
        DebugFixture f;
        f.screen.resize(1280, 664);
        f.screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.screen));
        f.frameArrives();
        choice(f.screen, "No")->click();
        f.screen.layout()->activate();
        const QRect buttonBefore = f.screen.saveButton()->geometry();
        const ExportOutcome outcome = f.save();
        QVERIFY(outcome.saved);
        const QString path =
            test::native(f.downloads.path() + "/documentsKelvaro/kelvaroData-2024-03-05 24.05.csv");
        QCOMPARE(outcome.path, path);
        QCOMPARE(readAll(path), QString::fromStdString(f.trace.timestampedText()));
        QCOMPARE(f.screen.outcomeLine()->text(), "Saved 4 lines to " + path);
        QVERIFY(!f.screen.openFolderButton()->isHidden());
        f.screen.layout()->activate();
        QCOMPARE(f.screen.saveButton()->geometry(), buttonBefore);  // the outcome does not move it
        test::saveScreenshot(f.screen, "debug-saved");

        const QString first = readAll(path);
        f.frameArrives();  // a second save in the same minute takes the next free name
        const ExportOutcome second = f.save();
        QVERIFY(second.saved);
        QCOMPARE(second.path,
                 test::native(f.downloads.path() +
                              "/documentsKelvaro/kelvaroData-2024-03-05 24.05 (2).csv"));
        QCOMPARE(readAll(second.path), QString::fromStdString(f.trace.timestampedText()));
        QCOMPARE(readAll(path), first);
    }

    // A disk that fills up during the write (a file size limit stands in for it, for root too):
    // the earlier file of that name stays as it was.
    void aFailedSaveSaysWhyAndKeepsTheEarlierFile() {
#ifdef _WIN32
        QSKIP("Windows has no file size limit to stand in for a full disk");
#else
        QTemporaryDir downloads;
        const std::string trace = "2024-05-02 14.03.07, A,S,1\n";
        QVERIFY(exportTrace(downloads.path(), {2024, 3, 5, 0, 5, 0}, textContent(trace)).saved);

        ExportOutcome outcome;
        {
            const test::FileSizeLimit full(4096);
            QVERIFY(full.set());
            outcome = exportTrace(downloads.path(), {2024, 3, 5, 0, 5, 30},
                                  textContent(std::string(10000, 'x')));
        }

        QVERIFY2(!outcome.saved, qPrintable(outcome.message));
        QVERIFY2(outcome.message.startsWith("Could not save " + outcome.path + ": "),
                 qPrintable(outcome.message));
        QCOMPARE(readAll(outcome.path), QString::fromStdString(trace));
#endif
    }

    // A link planted where the save goes is neither followed nor replaced: its target stays as
    // it was, and the save takes the next free name.
    void aSaveFollowsNoLink() {
        QTemporaryDir downloads;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("precious.txt");
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("precious\n");
        precious.close();
        QVERIFY(QDir().mkpath(downloads.path() + "/documentsKelvaro"));
        const QString planted =
            test::native(downloads.path() + "/documentsKelvaro/kelvaroData-2024-03-05 24.05.csv");
        QVERIFY(QFile::link(target, planted));

        const ExportOutcome outcome =
            exportTrace(downloads.path(), {2024, 3, 5, 0, 5, 0}, textContent("A,S,1\n"));
        QVERIFY2(outcome.saved, qPrintable(outcome.message));
        QCOMPARE(outcome.path,
                 test::native(downloads.path() +
                              "/documentsKelvaro/kelvaroData-2024-03-05 24.05 (2).csv"));
        QCOMPARE(readAll(outcome.path), QString("A,S,1\n"));
        QCOMPARE(readAll(target), QString("precious\n"));
#ifdef _WIN32
        // Windows makes a shortcut file, not a link: the save leaves it as it was all the same.
        QVERIFY(QFileInfo(planted).isFile());
#else
        QCOMPARE(QFileInfo(planted).symLinkTarget(), target);
#endif
    }

    // With no journal (its folder could not be made), a save says why instead of writing an
    // empty file that would pass for the trace of a silent device.
    void aSaveWithoutAJournalWritesNothing() {
        DebugFixture f;
        TempoData noJournal;
        DebugBody screen(noJournal, f.clock);
        QSignalSpy done(&screen, &DebugBody::saved);
        screen.saveCSVFile();
        QCOMPARE(done.size(), 1);
        QCOMPARE(screen.outcomeLine()->text(),
                 QString("Could not save the trace: it was not kept (no journal was opened for "
                         "the trace)"));
        QVERIFY(!QDir(f.downloads.path() + "/documentsKelvaro").exists());
    }

    // A cancelled save leaves the earlier file of that name as it was.
    void aCancelledSaveKeepsTheEarlierFile() {
        DebugFixture f;
        f.frameArrives();
        QVERIFY(f.save().saved);
        const QString path =
            test::native(f.downloads.path() + "/documentsKelvaro/kelvaroData-2024-03-05 24.05.csv");
        const QString before = readAll(path);
        f.frameArrives();
        std::atomic<std::uint64_t> done = 0;
        const std::atomic<bool> cancel = true;
        const TraceJournal& journal = *f.trace.journal();
        const ExportOutcome outcome =
            exportTrace(f.downloads.path(), {2024, 3, 5, 0, 5, 0},
                        journalContent(journal.path(), journal.end(), &done, &cancel));
        QVERIFY(!outcome.saved);
        QCOMPARE(outcome.message, "Save cancelled: " + path + " is as it was");
        QCOMPARE(readAll(path), before);
    }

    // A save still under way after a second shows its progress and a Cancel, which leaves the
    // earlier file as it was. (The save waits behind a task of the test's on its one thread.)
    void aLongSaveShowsItsProgressAndCanBeCancelled() {
        DebugFixture f;
        f.screen.resize(1280, 664);
        f.screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.screen));
        f.frameArrives();
        QVERIFY(f.save().saved);
        QVERIFY(f.screen.saveProgress()->isHidden());  // a short save flashes nothing
        const QString path =
            test::native(f.downloads.path() + "/documentsKelvaro/kelvaroData-2024-03-05 24.05.csv");
        const QString before = readAll(path);
        f.frameArrives();

        QSemaphore go;
        QThreadPool* pool = f.screen.savePool();
        const auto blocker = QtConcurrent::run(pool, [&go] { go.acquire(); });
        QSignalSpy done(&f.screen, &DebugBody::saved);
        f.screen.saveCSVFile();
        QTest::qWait(2 * 100);  // two looks at the progress, within the first second
        QVERIFY(f.screen.saveProgress()->isHidden());
        f.clock.set(LocalTime{2024, 3, 5, 0, 5, 1}, DebugBody::progressAfterMs);
        QTRY_VERIFY_WITH_TIMEOUT(f.screen.saveProgress()->isVisible(), test::eventTimeoutMs);
        QVERIFY(f.screen.cancelSaveButton()->isVisible());
        f.screen.cancelSaveButton()->click();
        go.release();
        QVERIFY(done.wait(test::eventTimeoutMs));
        const auto outcome = done.first().first().value<ExportOutcome>();
        QVERIFY(!outcome.saved);
        QCOMPARE(f.screen.outcomeLine()->text(), "Save cancelled: " + path + " is as it was");
        QCOMPARE(readAll(path), before);
        QVERIFY(f.screen.saveProgress()->isHidden());
        QVERIFY(f.screen.cancelSaveButton()->isHidden());
    }

    void aSaveBeforeAnyFrameWritesAnEmptyFileAndNoDownloadsWritesNothing() {
        QTemporaryDir downloads;
        const ExportOutcome empty =
            exportTrace(downloads.path(), {2024, 3, 5, 14, 5, 0}, textContent(""));
        QVERIFY(empty.saved);
        QCOMPARE(QFileInfo(empty.path).size(), 0);
        QCOMPARE(empty.message, "Saved 0 lines to " + empty.path);
        const ExportOutcome none = exportTrace({}, {2024, 3, 5, 14, 5, 0}, textContent("x\n"));
        QVERIFY(!none.saved);
        QCOMPARE(none.message,
                 QString("Could not save the trace: this system has no Downloads folder"));
    }

    void aFolderThatCannotBeMadeIsNamed() {
        QTemporaryDir downloads;
        QFile blocker(downloads.path() + "/documentsKelvaro");
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
        blocker.close();
        const ExportOutcome outcome =
            exportTrace(downloads.path(), {2024, 3, 5, 14, 5, 0}, textContent("x\n"));
        QVERIFY(!outcome.saved);
        QVERIFY(outcome.message.contains("cannot be created"));
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::DebugScreenTest>(argc, argv);
}

#include "debug_screen_test.moc"
