// The list of limit events under the Trends charts while events go on coming: the rows a user
// points at, has scrolled to or has chosen stay where they are, a click takes the event under the
// pointer, and after it the keys move the charts again; left alone at the top, the list shows the
// newest as they come. At the smallest window and at full HD.
#include <QListWidget>
#include <QScrollBar>
#include <QtTest>

#include "acquisition/frame_parser.h"
#include "bodies/trends_body.h"
#include "bodies/trends_view.h"
#include "frames_text.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

namespace {

constexpr std::int64_t runStart = 1'797'545'400;

// A star frame a second whose first voltage goes above 253 V one second in three: an event every
// three seconds, each a second long.
struct EventfulRun {
    QTemporaryDir folder;
    RunReadings readings;
    RunLimits limits;
    std::int64_t seconds = 0;

    EventfulRun() {
        readings.keepIn(folder.filePath("run.readings").toStdString());
        QuantityLimits high{};
        high[0] = {std::nullopt, 253.0};
        limits.setLimits(high, readings.store());
    }
    // So many more seconds of readings, and the events they make, as the window's status timer
    // takes them.
    void add(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i, ++seconds) {
            std::string frame = test::starFrameText;
            frame.replace(frame.find("2301"), 4, seconds % 3 == 0 ? "2600" : "2300");
            FrameRecords records{};
            decodeFrame({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()},
                        records);
            readings.frameStored(records,
                                 localTimeOf(static_cast<std::time_t>(runStart + seconds)));
        }
        limits.catchUp(readings.store());
    }
};

struct EventsScreen {
    EventfulRun run;
    TrendsBody body{run.readings, run.limits};
    QListWidget& list = *body.eventList();

    explicit EventsScreen(QSize size) {
        run.add(90);  // 30 events
        // Not over the window when it shows: the pointer comes to the list when a test says.
        QCursor::setPos(-50, -50);
        body.resize(size);
        body.show();
        body.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&body));
        body.setPaused(false);
        test::settleLayout(body);
    }
    QWidget& rows() { return *list.viewport(); }
    // What the row at that point of the list shows, as painted.
    QImage rowAt(QPoint point) {
        const QListWidgetItem* item = list.itemAt(point);
        return item == nullptr ? QImage() : rows().grab(list.visualItemRect(item)).toImage();
    }
    QString textAt(QPoint point) {
        const QListWidgetItem* item = list.itemAt(point);
        return item == nullptr ? QString() : item->text();
    }
    QPoint centreOfRow(int row) { return list.visualItemRect(list.item(row)).center(); }
    void pointAtTheCharts() {
        QTest::mouseMove(body.view(), body.view()->rect().center());
        QVERIFY(!rows().underMouse());
    }
};

void addSizes() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x600") << QSize(1024, 600);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

QString newestEventText(const EventfulRun& run) {
    return QString::fromStdString(eventText(run.limits.events().newest.back()));
}

}  // namespace

class TrendsEventsTest : public QObject {
    Q_OBJECT

  private slots:
    // The user points at an event; three more come before the click: the row under the pointer
    // still shows it, the click takes it, and it stays chosen while more come.
    void aClickTakesTheEventPointedAtWhileEventsCome_data() { addSizes(); }
    void aClickTakesTheEventPointedAtWhileEventsCome() {
        QFETCH(QSize, size);
        EventsScreen screen(size);
        QCOMPARE(screen.list.count(), 30);
        const QPoint point = screen.centreOfRow(1);
        QTest::mouseMove(&screen.rows(), point);
        QVERIFY(screen.rows().underMouse());
        const QString pointed = screen.textAt(point);
        const QImage painted = screen.rowAt(point);

        screen.run.add(9);
        test::settleLayout(screen.body);
        QCOMPARE(screen.list.count(), 33);
        QCOMPARE(screen.textAt(point), pointed);
        QCOMPARE(screen.rowAt(point), painted);

        QTest::mouseClick(&screen.rows(), Qt::LeftButton, {}, point);
        QCOMPARE(screen.list.currentItem()->text(), pointed);
        const LimitEvent chosen = *screen.body.eventList()->eventAt(screen.list.currentRow());
        QCOMPARE(QString::fromStdString(eventText(chosen)), pointed);
        const TrendsSpan& span = screen.body.view()->span();
        QVERIFY(span.from() <= chosen.start && chosen.end < span.to());

        // Away from the list, more come: the event chosen is still the one chosen, and the list
        // the user did not scroll shows the newest again.
        screen.pointAtTheCharts();
        screen.run.add(30);
        test::settleLayout(screen.body);
        QCOMPARE(screen.list.count(), 43);
        QCOMPARE(screen.textAt(screen.centreOfRow(0)), newestEventText(screen.run));
        QCOMPARE(screen.list.verticalScrollBar()->value(), 0);
        QCOMPARE(screen.list.currentItem()->text(), pointed);
        QCOMPARE(screen.list.selectedItems().size(), 1);
        QCOMPARE(screen.list.selectedItems().front()->text(), pointed);
    }

    // Scrolled down to older events, the user sees the same rows whatever comes; at the top and
    // left alone, the list shows the newest first as they come.
    void theRowsScrolledToStayAndTheTopFollowsTheNewest_data() { addSizes(); }
    void theRowsScrolledToStayAndTheTopFollowsTheNewest() {
        QFETCH(QSize, size);
        EventsScreen screen(size);
        screen.pointAtTheCharts();
        screen.run.add(6);
        test::settleLayout(screen.body);
        QCOMPARE(screen.list.count(), 32);
        QCOMPARE(screen.list.item(0)->text(), newestEventText(screen.run));
        QCOMPARE(screen.textAt(screen.centreOfRow(0)), newestEventText(screen.run));

        QScrollBar& bar = *screen.list.verticalScrollBar();
        QVERIFY(bar.maximum() > 5);
        bar.setValue(5);
        test::settleLayout(screen.body);
        const QPoint top(screen.rows().width() / 2, 2);
        const QString seen = screen.textAt(top);
        const QImage painted = screen.rowAt(top);
        QCOMPARE(seen, screen.list.item(5)->text());
        screen.run.add(12);
        test::settleLayout(screen.body);
        QCOMPARE(screen.list.count(), 36);
        QCOMPARE(screen.textAt(top), seen);
        QCOMPARE(screen.rowAt(top), painted);
        screen.run.add(3);
        test::settleLayout(screen.body);
        QCOMPARE(screen.textAt(top), seen);
        // Scrolled back up, the newest are there.
        bar.setValue(0);
        test::settleLayout(screen.body);
        QCOMPARE(screen.textAt(top), newestEventText(screen.run));
    }

    // After an event chosen by a click, Home, End and the arrows move the charts, not the list;
    // Tab goes back to the list.
    void afterAClickTheKeysMoveTheCharts_data() { addSizes(); }
    void afterAClickTheKeysMoveTheCharts() {
        QFETCH(QSize, size);
        EventsScreen screen(size);
        TrendsView& view = *screen.body.view();
        QTest::mouseClick(&screen.rows(), Qt::LeftButton, {}, screen.centreOfRow(3));
        QCOMPARE(screen.list.currentRow(), 3);
        QVERIFY(view.hasFocus());
        QVERIFY(!view.span().following());

        const std::int64_t shown = view.span().from();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(view.span().from() > shown);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QVERIFY(view.span().following());
        QCOMPARE(view.span().to(), runStart + screen.run.seconds);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QCOMPARE(view.span().from(), runStart);
        QCOMPARE(view.span().to(), runStart + screen.run.seconds);
        QCOMPARE(screen.list.currentRow(), 3);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(screen.list.hasFocus());
        QTest::keyClick(&screen.list, Qt::Key_Down);
        QCOMPARE(screen.list.currentRow(), 4);
        // Enter shows the event and leaves the keyboard in the list, to go on through it.
        QTest::keyClick(&screen.list, Qt::Key_Return);
        const LimitEvent chosen = *screen.body.eventList()->eventAt(4);
        QVERIFY(view.span().from() <= chosen.start && chosen.end < view.span().to());
        QVERIFY(screen.list.hasFocus());
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::TrendsEventsTest>(argc, argv);
}

#include "trends_events_test.moc"
