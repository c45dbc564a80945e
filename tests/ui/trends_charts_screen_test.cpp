// The Trends screen's charts as painted for each wiring and at each size of the window: what
// the wiring does not measure is never drawn nor named, the line voltages carry the names of
// the other screens, the pointer's box says the reading nearest it with that reading's time and
// stays in its chart, a short run fills the chart, the picture leaves the pointer out and its
// save says where it went, and the hour that autumn repeats is told apart by its offset.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cmath>

#include "acquisition/frame_parser.h"
#include "bodies/trends_body.h"
#include "bodies/trends_view.h"
#include "frames_text.h"
#include "image_save.h"
#include "qt_text.h"
#include "time_zone.h"
#include "ui_test_environment.h"
#include "views/fresnel_diagram.h"
#include "views/span_statistics.h"

namespace kelvaro::ui {

namespace {

// 2026-12-17 22:10 UTC.
constexpr std::int64_t runStart = 1'797'545'400;

// Phases 2 and 3 of a single-phase frame hold zeros, as the device sends them.
constexpr const char* monoFrameText =
    "A,M,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
    "B,M,0,0,0,0,0,0,0,0,0,10\n"
    "C,M,0,0,0,0,0,0,0,0,0,10\n"
    "T,M,2301,52,-15,1150,-300,1140,-310,987,-78,10\n";

// A frame a second from start, the first voltage (or line voltage) wandering by a few volts.
struct WiredRun {
    QTemporaryDir folder;
    RunReadings readings;
    RunLimits limits;
    std::string frameText;
    std::int64_t start;
    std::int64_t seconds = 0;

    explicit WiredRun(std::string frame, std::int64_t from = runStart)
        : frameText(std::move(frame)), start(from) {
        readings.keepIn(folder.filePath("run.readings").toStdString());
    }
    void add(std::int64_t count, std::int64_t step = 1) {
        for (std::int64_t i = 0; i < count; ++i, seconds += step) {
            std::string frame = frameText;
            const std::size_t at = frame.find(',', 2) + 1;
            const std::size_t end = frame.find(',', at);
            const int base = std::stoi(frame.substr(at, end - at));
            const int tenths =
                base +
                static_cast<int>(std::lround(40 * std::sin(static_cast<double>(seconds) / 7)));
            frame.replace(at, end - at, std::to_string(tenths));
            FrameRecords records{};
            decodeFrame({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()},
                        records);
            readings.frameStored(records, localTimeOf(static_cast<std::time_t>(start + seconds)));
        }
    }
    // No frame for that long: the device was unplugged.
    void pause(std::int64_t count) { seconds += count; }
    std::int64_t timeAt(std::int64_t second) const { return start + second; }
};

void refresh(TrendsBody& body) {
    body.setPaused(false);  // a resume refreshes at once
    test::settleLayout(body);
}

QImage painted(TrendsView& view) {
    return view.grab().toImage();
}

// The Trends body in a window of each size the tool is used at, less the window's bar.
const QSize windowSizes[] = {QSize(1024, 544), QSize(1280, 664), QSize(1920, 1024)};

int pixelsOf(const QImage& image, const QRect& area, QRgb colour) {
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            found += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
        }
    }
    return found;
}

QStringList paintedLegend(const TrendsView& view, std::size_t chart) {
    QStringList names;
    for (const auto& [series, rect] : view.legendEntries()) {
        for (const TrendsCurveKey& key : view.charts()[chart].curves) {
            if (key.series == series) {
                names << qtext(key.name);
            }
        }
    }
    return names;
}

}  // namespace

class TrendsChartsScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void eachWiringDrawsWhatItMeasures_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("voltage");
        QTest::addColumn<QStringList>("power");
        QTest::addColumn<bool>("phase2Drawn");
        QTest::addColumn<bool>("phase2PowerDrawn");
        QTest::addColumn<QSize>("size");
        for (const QSize size : windowSizes) {
            const QByteArray at = QByteArray::number(size.width());
            QTest::newRow("star " + at)
                << QString(test::starFrameText) << QStringList{"V1", "V2", "V3"}
                << QStringList{"P1", "P2", "P3", "ΣP"} << true << true << size;
            QTest::newRow("delta " + at)
                << QString(test::deltaFrameText) << QStringList{"U12", "U13", "U32"}
                << QStringList{"P1", "P3", "ΣP"} << true << false << size;
            QTest::newRow("single-phase " + at)
                << QString(monoFrameText) << QStringList{"V1"} << QStringList{"P1", "ΣP"} << false
                << false << size;
        }
    }

    // The legends painted name what each chart draws; no pixel of phase 2's colour where the
    // wiring has no phase 2 (or, in delta, no power of it); in single-phase wiring the voltage
    // axis spans V1's readings alone, not down to the zeros of the other lines.
    void eachWiringDrawsWhatItMeasures() {
        QFETCH(QString, frame);
        QFETCH(QStringList, voltage);
        QFETCH(QStringList, power);
        QFETCH(bool, phase2Drawn);
        QFETCH(bool, phase2PowerDrawn);
        QFETCH(QSize, size);
        WiredRun run(frame.toStdString());
        run.add(600);
        TrendsBody body(run.readings, run.limits);
        body.resize(size);
        body.show();
        refresh(body);
        TrendsView& view = *body.view();
        const QImage image = painted(view);
        test::saveImageIfAsked(image, QString("trends-%1").arg(QTest::currentDataTag()));
        QCOMPARE(paintedLegend(view, 0), voltage);
        QCOMPARE(paintedLegend(view, 2), power);
        const QRgb phase2 = phaseColour(2);
        const QRgb phase1 = phaseColour(1);
        const auto inside = [&](std::size_t chart) {
            return view.plotRect(chart).adjusted(1, 1, -1, -1);
        };
        QVERIFY(pixelsOf(image, inside(0), phase1) > 0);
        QCOMPARE(pixelsOf(image, inside(0), phase2) > 0, phase2Drawn);
        QCOMPARE(pixelsOf(image, inside(2), phase2) > 0, phase2PowerDrawn);
        for (const auto& label : view.valueLabels(0)) {
            QVERIFY2(label.text.toDouble() > 200, qPrintable(label.text));
        }
    }

    // Zoomed in to ten seconds the readings stand apart as dots: between two of them the box
    // says the nearer reading of every curve and that reading's time, never "no reading"; and
    // in each chart, at the window's smallest size too, it stays inside the chart.
    void thePointerBoxSaysTheNearestReadingAndItsTime() {
        for (const QSize size : windowSizes) {
            WiredRun run(test::starFrameText);
            run.add(600);
            TrendsBody body(run.readings, run.limits);
            body.resize(size);
            body.show();
            refresh(body);
            TrendsView& view = *body.view();
            view.span().show(run.timeAt(300), run.timeAt(310));
            view.spanChanged();
            painted(view);
            for (std::size_t chart = 0; chart < trendsChartCount; ++chart) {
                const QRect plot = view.plotRect(chart);
                // 0.4 s after the reading of 303 s, 0.6 s before that of 304 s.
                const int x = static_cast<int>(std::lround(view.xOf(run.timeAt(303) + 0.4)));
                for (const int y : {plot.top() + 2, plot.center().y(), plot.bottom() - 2}) {
                    QTest::mouseMove(&view, QPoint(x, y));
                    painted(view);
                    const QString where =
                        QString("%1 px, chart %2, y %3").arg(size.width()).arg(chart).arg(y);
                    QVERIFY2(view.pointerBox(), qPrintable(where));
                    const QString text = view.pointerBox()->text;
                    QVERIFY2(text.startsWith(qtext(dateTimeText(run.timeAt(303))) + "\n"),
                             qPrintable(where + ": " + text));
                    QVERIFY2(!text.contains("no reading"), qPrintable(where + ": " + text));
                    for (const TrendsCurveKey& key : view.charts()[chart].curves) {
                        QVERIFY2(text.contains(qtext(key.name) + "  "),
                                 qPrintable(where + ": " + text));
                    }
                    QVERIFY2(plot.contains(view.pointerBox()->rect), qPrintable(where));
                    if (y == plot.center().y()) {
                        test::saveImageIfAsked(
                            painted(view),
                            QString("trends-pointer-%1-chart%2").arg(size.width()).arg(chart));
                    }
                }
            }
        }
    }

    // In the middle of ten minutes without a frame, nothing is near: the box says the time
    // under the pointer and no reading, rather than one from beyond the gap.
    void thePointerBoxInAGapSaysNoReading() {
        WiredRun run(test::starFrameText);
        run.add(600);
        run.pause(600);
        run.add(600);
        TrendsBody body(run.readings, run.limits);
        body.resize(1280, 664);
        body.show();
        refresh(body);
        TrendsView& view = *body.view();
        painted(view);
        const QRect plot = view.plotRect(0);
        const int x = static_cast<int>(std::lround(view.xOf(run.timeAt(900))));
        QTest::mouseMove(&view, QPoint(x, plot.center().y()));
        painted(view);
        QVERIFY(view.pointerBox());
        const QStringList lines = view.pointerBox()->text.split('\n');
        const std::int64_t under = static_cast<std::int64_t>(std::floor(view.timeAt(x)));
        QCOMPARE(lines.front(), qtext(dateTimeText(under)));
        QCOMPARE(lines.mid(1), (QStringList{"V1  no reading", "V2  no reading", "V3  no reading"}));
    }

    // Six seconds of readings fill the chart from its left edge to its right.
    void aShortRunFillsTheChart() {
        WiredRun run(test::starFrameText);
        run.add(6);
        TrendsBody body(run.readings, run.limits);
        body.resize(1280, 664);
        body.show();
        refresh(body);
        TrendsView& view = *body.view();
        QCOMPARE(view.span().from(), run.timeAt(0));
        QCOMPARE(view.span().to(), run.timeAt(6));
        const QImage image = painted(view);
        const QRect plot = view.plotRect(0);
        const QRgb phase1 = phaseColour(1);
        QVERIFY(pixelsOf(image, QRect(plot.left(), plot.top(), plot.width() / 10, plot.height()),
                         phase1) > 0);
        QVERIFY(pixelsOf(image,
                         QRect(plot.right() - plot.width() / 5, plot.top(), plot.width() / 5,
                               plot.height()),
                         phase1) > 0);
    }

    // The picture is the charts' alone: the same with the pointer over a chart as without it,
    // and the screen shows the pointer again after. A save says where it went.
    void thePictureLeavesThePointerOutAndItsSaveSaysWhere() {
        WiredRun run(test::starFrameText);
        run.add(600);
        TrendsBody body(run.readings, run.limits);
        body.resize(1280, 664);
        body.show();
        refresh(body);
        TrendsView& view = *body.view();
        const QImage without = body.chartsImage();
        const QRect plot = view.plotRect(1);
        QTest::mouseMove(&view, plot.center());
        painted(view);
        QVERIFY(view.pointerBox());
        const QImage with = body.chartsImage();
        QCOMPARE(with, without);
        painted(view);
        QVERIFY(view.pointerBox());

        QTemporaryDir folder;
        const QString path = folder.filePath("trends.png");
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        body.saveImage();
        QVERIFY(QFileInfo(path).size() > 0);
        const auto boxes = body.findChildren<QMessageBox*>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front()->text(),
                 "Saved the image to " + QDir::toNativeSeparators(path) + ".");
        boxes.front()->close();
    }

    // 2026-10-25 in Paris, 02:00 to 03:00 twice: the axis and the box say which by the offset.
    void theRepeatedHourSaysItsOffset() {
        const test::TimeZone paris("Europe/Paris");
        if (!paris.inForce()) {
            QSKIP("the system's time zone is not Europe/Paris");
        }
        constexpr std::int64_t changeUtc = 1'792'890'000;  // 03:00 CEST, then 02:00 CET
        WiredRun run(test::starFrameText, changeUtc - 5400);
        run.add(3 * 3600 / 10, 10);
        TrendsBody body(run.readings, run.limits);
        body.resize(1280, 664);
        body.show();
        refresh(body);
        TrendsView& view = *body.view();
        view.span().show(changeUtc - 1800, changeUtc + 1800);
        view.spanChanged();
        painted(view);
        QStringList labels;
        for (const auto& label : view.timeLabels()) {
            labels << label.text;
        }
        QVERIFY2(labels.filter("+02:00").size() > 0 && labels.filter("+01:00").size() > 0,
                 qPrintable(labels.join(" | ")));
        for (const auto& [offset, moment] :
             {std::pair{"+02:00", changeUtc - 600}, std::pair{"+01:00", changeUtc + 600}}) {
            const QRect plot = view.plotRect(0);
            QTest::mouseMove(
                &view, QPoint(static_cast<int>(std::lround(view.xOf(moment))), plot.center().y()));
            painted(view);
            QVERIFY(view.pointerBox());
            const QString first = view.pointerBox()->text.section('\n', 0, 0);
            QVERIFY2(first.startsWith("2026-10-25 02:") && first.endsWith(offset),
                     qPrintable(first));
        }
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::TrendsChartsScreenTest>(argc, argv);
}

#include "trends_charts_screen_test.moc"
