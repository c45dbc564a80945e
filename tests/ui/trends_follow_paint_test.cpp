// A live run's charts are painted again only where a new reading changes them: after many
// seconds of following, what the window shows is, pixel for pixel, what a whole new paint of the
// charts gives, at the smallest and the largest size of the window, over the whole run or a
// span that moves, the pointer's box over a chart or not.
#include <QApplication>
#include <QScreen>
#include <QtTest>

#include <cmath>

#include "acquisition/frame_parser.h"
#include "bodies/trends_body.h"
#include "bodies/trends_view.h"
#include "frames_text.h"
#include "time_zone.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

namespace {

// 2026-12-17 22:10 UTC.
constexpr std::int64_t runStart = 1'797'545'400;

// A frame a second, the first voltage wandering by a few volts, once far off: the range of the
// voltage chart grows, and its labels change, in the middle of the run.
struct LiveRun {
    QTemporaryDir folder;
    RunReadings readings;
    RunLimits limits;
    std::int64_t seconds = 0;

    LiveRun() { readings.keepIn(folder.filePath("run.readings").toStdString()); }
    void add(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i, ++seconds) {
            std::string frame = test::starFrameText;
            const std::size_t at = frame.find(',', 2) + 1;
            const std::size_t end = frame.find(',', at);
            const int base = std::stoi(frame.substr(at, end - at));
            const int wander =
                static_cast<int>(std::lround(40 * std::sin(static_cast<double>(seconds) / 7)));
            const int tenths = base + wander + (seconds == 70 ? 150 : 0);
            frame.replace(at, end - at, std::to_string(tenths));
            FrameRecords records{};
            decodeFrame({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()},
                        records);
            readings.frameStored(records,
                                 localTimeOf(static_cast<std::time_t>(runStart + seconds)));
        }
    }
};

// Counts the paints that reach the screen.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// What the window shows of the view: the screen's own pixels, as the paints left them.
QImage onScreen(const QWidget& view) {
    const QPoint at = view.mapTo(view.window(), QPoint(0, 0));
    return view.screen()
        ->grabWindow(view.window()->winId(), at.x(), at.y(), view.width(), view.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The view painted whole, anew.
QImage paintedAnew(TrendsView& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString firstDifference(const QImage& shown, const QImage& anew) {
    if (shown.size() != anew.size()) {
        return QString("sizes %1x%2 and %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(anew.width())
            .arg(anew.height());
    }
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != anew.pixel(x, y)) {
                return QString("pixel %1,%2: %3 shown, %4 painted anew")
                    .arg(x)
                    .arg(y)
                    .arg(shown.pixel(x, y), 0, 16)
                    .arg(anew.pixel(x, y), 0, 16);
            }
        }
    }
    return {};
}

}  // namespace

class TrendsFollowPaintTest : public QObject {
    Q_OBJECT

  private slots:
    void whatIsShownIsAWholePaint_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("zoomsIn");
        QTest::addColumn<bool>("pointer");
        for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
            const QByteArray at = QByteArray::number(size.width());
            QTest::newRow("whole run " + at) << size << 0 << false;
            QTest::newRow("moving span " + at) << size << 2 << false;
            QTest::newRow("moving span, pointer " + at) << size << 2 << true;
        }
    }

    void whatIsShownIsAWholePaint() {
        QFETCH(QSize, size);
        QFETCH(int, zoomsIn);
        QFETCH(bool, pointer);
        LiveRun run;
        run.add(40);
        TrendsBody body(run.readings, run.limits);
        body.resize(size);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        body.setPaused(false);
        test::settleLayout(body);
        TrendsView& view = *body.view();
        for (int i = 0; i < zoomsIn; ++i) {
            QTest::keyClick(&view, Qt::Key_Plus);
        }
        if (pointer) {
            const QRect plot = view.plotRect(1);
            QTest::mouseMove(&view, QPoint(plot.left() + plot.width() * 2 / 3, plot.center().y()));
        }
        PaintCounter counter;
        view.installEventFilter(&counter);
        for (int second = 0; second < 60; ++second) {
            run.add(1);
            const int before = counter.paints;
            body.setPaused(false);
            QTRY_VERIFY_WITH_TIMEOUT(counter.paints > before, test::eventTimeoutMs);
            QCoreApplication::processEvents();
            QVERIFY(view.span().following());
            const QString difference = firstDifference(onScreen(view), paintedAnew(view));
            QVERIFY2(difference.isEmpty(),
                     qPrintable(QString("second %1: %2").arg(second).arg(difference)));
        }
    }
};

}  // namespace kelvaro::ui

QTEST_MAIN(kelvaro::ui::TrendsFollowPaintTest)
#include "trends_follow_paint_test.moc"
