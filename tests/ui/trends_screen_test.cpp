// The Trends screen over a run fed as the acquisition feeds it: the painted labels whole and
// apart at the smallest and the largest window, a gap left open, following the newest reading
// and leaving it, zooming around the pointer, the statistics of a marked span and the events of
// limits.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <cmath>

#include "acquisition/frame_parser.h"
#include "bodies/limits_dialog.h"
#include "bodies/span_readings_save.h"
#include "bodies/trends_body.h"
#include "bodies/trends_view.h"
#include "frames_text.h"
#include "text/iso_time.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

namespace {

// 2026-12-17 22:10 UTC: a midnight falls within the first two hours in most zones.
constexpr std::int64_t runStart = 1'797'545'400;

// A run's readings as the acquisition hands them to the store: a star frame a second whose
// first voltage wanders round 230 V, with a spike now and then.
struct TrendsRun {
    QTemporaryDir folder;
    RunReadings readings;
    RunLimits limits;
    std::int64_t seconds = 0;
    const char* frameText = test::starFrameText;

    TrendsRun() { readings.keepIn(folder.filePath("run.readings").toStdString()); }

    void add(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i, ++seconds) {
            std::string frame = frameText;
            const int tenths =
                2300 +
                static_cast<int>(std::lround(20 * std::sin(static_cast<double>(seconds) / 300))) +
                (seconds % 997 == 500 ? 250 : 0);
            if (const auto at = frame.find("2301"); at != std::string::npos) {
                frame.replace(at, 4, std::to_string(tenths));
            }
            FrameRecords records{};
            decodeFrame({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()},
                        records);
            readings.frameStored(records,
                                 localTimeOf(static_cast<std::time_t>(runStart + seconds)));
        }
    }
    // No frame for that long: the device was unplugged.
    void pause(std::int64_t count) { seconds += count; }
    std::int64_t timeAt(std::int64_t second) const { return runStart + second; }
};

void refresh(TrendsBody& body) {
    body.setPaused(false);  // a resume refreshes at once
    test::settleLayout(body);
}

// The screen at the window's default size, over a run of so many seconds.
struct TrendsScreen {
    TrendsRun run;
    TrendsBody body{run.readings, run.limits};

    explicit TrendsScreen(std::int64_t seconds) {
        run.add(seconds);
        body.resize(1280, 664);
        body.show();
        refresh(body);
    }
    TrendsView& view() { return *body.view(); }
};

QImage painted(TrendsView& view) {
    return view.grab().toImage();
}

// The darkest grey painted on a widget: black where its text is drawn as usable, no darker than
// a greyed text where it is not.
int darkestGrey(QWidget& widget) {
    test::settleLayout(widget);
    const QImage image = widget.grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    return darkest;
}

constexpr int blackText = 60;
constexpr int greyedText = 120;

bool overlaps(const std::vector<TrendsView::PaintedText>& labels) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            if (labels[i].rect.intersects(labels[j].rect)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class TrendsScreenTest : public QObject {
    Q_OBJECT

  private slots:
    // From the whole run (two days, across a midnight) down to ten seconds, at the smallest
    // window and at full HD: every label painted lies whole inside the charts' widget, none
    // overlaps another, and each says what its text is.
    void labelsAreWholeAndApartAtEverySize() {
        TrendsRun run;
        run.add(2 * 86'400);
        TrendsBody body(run.readings, run.limits);
        for (const QSize size : {QSize(1024, 544), QSize(1920, 1024)}) {
            body.resize(size);
            body.show();
            refresh(body);
            TrendsView& view = *body.view();
            for (const std::int64_t length : {std::int64_t{2 * 86'400}, std::int64_t{6 * 3600},
                                              std::int64_t{600}, std::int64_t{10}}) {
                view.span().show(run.timeAt(86'000), run.timeAt(86'000) + length);
                view.spanChanged();
                painted(view);
                const QString where = QString("%1 s at %2 px").arg(length).arg(size.width());
                QVERIFY2(view.timeLabels().size() >= 3, qPrintable(where));
                QVERIFY2(!overlaps(view.timeLabels()), qPrintable(where));
                for (const auto& label : view.timeLabels()) {
                    QVERIFY2(view.rect().contains(label.rect), qPrintable(where + label.text));
                    QVERIFY2(view.fontMetrics()
                                     .boundingRect(QRect(0, 0, 1000, 1000), 0, label.text)
                                     .width() <= label.rect.width(),
                             qPrintable(where + label.text));
                }
                for (std::size_t chart = 0; chart < trendsChartCount; ++chart) {
                    const auto& values = view.valueLabels(chart);
                    QVERIFY2(values.size() >= 2, qPrintable(where + QString::number(chart)));
                    QVERIFY2(!overlaps(values), qPrintable(where));
                    for (const auto& label : values) {
                        QVERIFY2(label.rect.right() < view.plotRect(chart).left() &&
                                     label.rect.left() >= 0,
                                 qPrintable(where + label.text));
                    }
                }
                std::vector<TrendsView::PaintedText> legend;
                for (const auto& [series, rect] : view.legendEntries()) {
                    legend.push_back({QString(), rect});
                    QVERIFY2(view.rect().contains(rect), qPrintable(where));
                }
                QVERIFY2(!overlaps(legend), qPrintable(where));
            }
            test::saveImageIfAsked(painted(view), QString("trends-%1").arg(size.width()));
        }
    }

    // A damaged year leaves two readings 8,000 years apart: the whole run, from 2026 to 9999,
    // has a tick every thousand years, its labels whole and apart.
    void aSpanOfMillenniaHasAFewTicks() {
        TrendsRun run;
        run.add(10);
        run.pause(unixSeconds({9999, 6, 1, 10, 0, 0, 0}) - run.timeAt(run.seconds));
        run.add(1);
        TrendsBody body(run.readings, run.limits);
        body.resize(1280, 664);
        body.show();
        refresh(body);
        TrendsView& view = *body.view();
        view.span().showWholeRun();
        view.spanChanged();
        painted(view);
        QStringList labels;
        for (const auto& label : view.timeLabels()) {
            labels << label.text;
            QVERIFY2(view.rect().contains(label.rect), qPrintable(label.text));
        }
        QCOMPARE(labels, QStringList({"3000", "4000", "5000", "6000", "7000", "8000", "9000"}));
        QVERIFY(!overlaps(view.timeLabels()));
    }

    // Readings before and after ten minutes without a frame: nothing of the voltage's colour is
    // painted in the middle of the gap, and a legend entry hides its curve.
    void aGapIsNeverBridged() {
        TrendsRun run;
        run.add(600);
        run.pause(600);
        run.add(600);
        TrendsBody body(run.readings, run.limits);
        body.resize(1280, 664);
        body.show();
        refresh(body);
        TrendsView& view = *body.view();
        const QRect plot = view.plotRect(0);
        const auto phaseColourAt = [&](int x) {
            const QImage image = painted(view);
            int found = 0;
            for (int y = plot.top() + 1; y < plot.bottom(); ++y) {
                const QColor colour = image.pixelColor(x, y);
                found += colour.blue() > 200 && colour.red() < 120 ? 1 : 0;  // V1's blue
            }
            return found;
        };
        const int middleOfGap = static_cast<int>(std::lround(view.xOf(run.timeAt(900))));
        const int beforeGap = static_cast<int>(std::lround(view.xOf(run.timeAt(300))));
        QCOMPARE(phaseColourAt(middleOfGap), 0);
        QVERIFY(phaseColourAt(beforeGap) > 0);
        const auto v1 = std::find_if(view.legendEntries().begin(), view.legendEntries().end(),
                                     [](const auto& entry) { return entry.first == 0; });
        QTest::mouseClick(&view, Qt::LeftButton, {}, v1->second.center());
        QVERIFY(!view.shows(0));
        QCOMPARE(phaseColourAt(beforeGap), 0);
    }

    // While its right end is the run's end the span follows the newest reading; moved back it
    // stays while readings come, and End or Follow takes it back to the end.
    void followsTheNewestUntilMovedBack() {
        TrendsScreen screen(3600);
        TrendsRun& run = screen.run;
        TrendsBody& body = screen.body;
        TrendsView& view = *body.view();
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_Plus);
        QVERIFY(view.span().following());
        QVERIFY(!body.followButton()->isEnabled());
        run.add(60);
        refresh(body);
        QCOMPARE(view.span().to(), run.timeAt(run.seconds));
        QTest::keyClick(&view, Qt::Key_Left);
        QVERIFY(!view.span().following());
        QVERIFY(body.followButton()->isEnabled());
        const std::int64_t heldTo = view.span().to();
        run.add(60);
        refresh(body);
        QCOMPARE(view.span().to(), heldTo);
        QTest::keyClick(&view, Qt::Key_End);
        QVERIFY(view.span().following());
        QCOMPARE(view.span().to(), run.timeAt(run.seconds));
        QTest::keyClick(&view, Qt::Key_Left);
        body.followButton()->click();
        QVERIFY(view.span().following());
        QVERIFY(!body.followButton()->isEnabled());
    }

    // Follow looks as it acts: greyed while the span follows or shows the whole run, where a press
    // would do nothing; pressable once the span is moved back.
    void theFollowButtonLooksAsItActs_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("pressable");
        QTest::newRow("following a zoomed span") << int(Qt::Key_Plus) << false;
        QTest::newRow("the whole run") << int(Qt::Key_Home) << false;
        QTest::newRow("moved back") << int(Qt::Key_Left) << true;
    }
    void theFollowButtonLooksAsItActs() {
        QFETCH(int, key);
        QFETCH(bool, pressable);
        TrendsScreen screen(3600);
        TrendsBody& body = screen.body;
        TrendsView& view = screen.view();
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_Plus);
        QTest::keyClick(&view, Qt::Key_Plus);
        QTest::keyClick(&view, static_cast<Qt::Key>(key));
        screen.run.add(60);
        refresh(body);
        QCOMPARE(body.followButton()->isEnabled(), pressable);
        const int darkest = darkestGrey(*body.followButton());
        QVERIFY2(pressable ? darkest < blackText : darkest > greyedText,
                 qPrintable(QString("darkest grey painted: %1").arg(darkest)));
        const std::int64_t from = view.span().from();
        const std::int64_t length = view.span().length();
        body.followButton()->click();
        QVERIFY(view.span().following());
        if (!pressable) {
            QCOMPARE(view.span().from(), from);
            QCOMPARE(view.span().length(), length);
        }
    }

    // The wheel zooms around the pointer: the time under it stays under it, in and out.
    void theWheelZoomsAroundThePointer() {
        TrendsScreen screen(20'000);
        TrendsRun& run = screen.run;
        TrendsBody& body = screen.body;
        TrendsView& view = *body.view();
        const QRect plot = view.plotRect(1);
        for (const int notches : {1, 3, -2}) {
            const QPointF at(plot.left() + plot.width() * 0.3, plot.center().y());
            const double before = view.timeAt(at.x());
            const std::int64_t length = view.span().length();
            QWheelEvent wheel(at, view.mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &wheel);
            QVERIFY(notches > 0 ? view.span().length() < length : view.span().length() > length);
            // Within a second, the rounding of the span's ends.
            QVERIFY2(std::abs(view.timeAt(at.x()) - before) <= 1.0,
                     qPrintable(QString::number(view.timeAt(at.x()) - before)));
        }
        QTest::mouseDClick(&view, Qt::LeftButton, {}, plot.center());
        QCOMPARE(view.span().from(), run.timeAt(0));
        QCOMPARE(view.span().to(), run.timeAt(run.seconds));
    }

    // Ctrl+drag marks a span: its statistics show under the charts, the spike among them, and
    // Copy puts the same text on the clipboard. The pointer's box says the values under it.
    void aMarkedSpanShowsItsStatistics() {
        TrendsScreen screen(1200);
        TrendsRun& run = screen.run;
        TrendsBody& body = screen.body;
        TrendsView& view = *body.view();
        const QRect plot = view.plotRect(0);
        const QPoint from(static_cast<int>(std::lround(view.xOf(run.timeAt(400)))),
                          plot.center().y());
        const QPoint to(static_cast<int>(std::lround(view.xOf(run.timeAt(700)))),
                        plot.center().y());
        QTest::mousePress(&view, Qt::LeftButton, Qt::ControlModifier, from);
        QTest::mouseMove(&view, to);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::ControlModifier, to);
        QVERIFY(body.statistics());
        QVERIFY(body.statisticsPanel()->isVisible());
        QVERIFY(std::abs(body.statistics()->from - run.timeAt(400)) <= 1);
        const QString text = body.statisticsLine()->text();
        QVERIFY2(text.contains("phase1 voltage_V: min") &&
                     text.contains(
                         QString::fromStdString("max 257.0 V at " + dateTimeText(run.timeAt(500)))),
                 qPrintable(text));
        QApplication::clipboard()->clear();
        body.copyStatistics();
        QCOMPARE(QApplication::clipboard()->text(), text);

        QTest::mouseMove(&view, from);
        painted(view);
        QVERIFY(view.pointerBox());
        QVERIFY(plot.contains(view.pointerBox()->rect));
        QVERIFY2(view.pointerBox()->text.contains("V1  "), qPrintable(view.pointerBox()->text));
    }

    // "Save readings…" writes the span's readings, every frame's four rows, as "Record…" does;
    // a file that exists already is never added to or replaced. The picture saved says what it
    // shows under the charts.
    void aSpanIsSavedAsReadingsAndThePictureHasItsCaption() {
        TrendsScreen screen(1200);
        TrendsRun& run = screen.run;
        TrendsBody& body = screen.body;
        QTemporaryDir folder;
        const QString path = folder.filePath("span.csv");
        const auto saved = saveSpanReadings(nullptr, *run.readings.store(), run.timeAt(100),
                                            run.timeAt(400), path);
        QVERIFY2(saved.saved, qPrintable(saved.message));
        QCOMPARE(saved.message, "Saved 300 readings to " + path + ".");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = file.readAll().split('\n');
        QCOMPARE(rows.size(), 1 + 300 * 4 + 1);  // the header, the rows, the end of the last
        QVERIFY(rows[0].startsWith("time,phase,wiring,voltage_V"));
        QVERIFY(rows[1].startsWith(QByteArray::fromStdString(
            isoLocalTime(localTimeOf(static_cast<std::time_t>(run.timeAt(100)))))));
        const auto again = saveSpanReadings(nullptr, *run.readings.store(), run.timeAt(100),
                                            run.timeAt(400), path);
        QVERIFY(!again.saved);
        QVERIFY2(again.message.contains("exists"), qPrintable(again.message));
        QCOMPARE(QFileInfo(path).size(), file.size());

        const QImage image = body.chartsImage();
        QVERIFY(image.height() > body.view()->height());
        QVERIFY(body.chartsImageName().startsWith("Kelvaro Trends "));
    }

    // The limits dialog: a limit that is no number keeps it open and says where; an empty field
    // is no limit.
    void theLimitsDialogRefusesWhatDoesNotRead() {
        LimitsDialog dialog(QuantityLimits{});
        dialog.show();
        dialog.lowField(0)->setText("207");
        dialog.highField(0)->setText("2x3");
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.errorLine()->isVisible());
        QVERIFY(dialog.errorLine()->text().startsWith("Voltage V1–V3"));
        dialog.highField(0)->setText("253");
        dialog.highField(2)->setText("16");
        dialog.accept();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.limits()[0].low, std::optional(207.0));
        QCOMPARE(dialog.limits()[0].high, std::optional(253.0));
        QCOMPARE(dialog.limits()[1].high, std::optional(16.0));
        QVERIFY(!dialog.limits()[1].low);
        QVERIFY(!dialog.limits()[5].any());
    }

    // In delta wiring the phase voltages and the angles to them make no event: their rows are
    // painted grey with a note, their limits kept; every other row, and every row in star and
    // single-phase wiring, reads as usable.
    void theLimitsDialogGreysWhatTheWiringDoesNotMeasure_data() {
        QTest::addColumn<char>("wiring");
        QTest::addColumn<QList<int>>("greyedRows");
        QTest::newRow("star") << 'S' << QList<int>{};
        QTest::newRow("single-phase") << 'M' << QList<int>{};
        QTest::newRow("delta") << 'D' << QList<int>{0, 5};
    }
    void theLimitsDialogGreysWhatTheWiringDoesNotMeasure() {
        QFETCH(char, wiring);
        QFETCH(QList<int>, greyedRows);
        QuantityLimits kept{};
        kept[0] = {207.0, 253.0};
        LimitsDialog dialog(kept, wiring);
        dialog.show();
        test::settleLayout(dialog);
        for (std::size_t row = 0; row < LimitsDialog::quantities.size(); ++row) {
            const bool greyed = greyedRows.contains(static_cast<int>(row));
            const QString name = dialog.rowName(row)->text();
            QVERIFY2(name.startsWith(QString::fromUtf8(LimitsDialog::quantities[row].second)),
                     qPrintable(name));
            const int darkest = darkestGrey(*dialog.rowName(row));
            QVERIFY2(greyed ? darkest > greyedText : darkest < blackText,
                     qPrintable(name + QString(": darkest grey painted %1").arg(darkest)));
            QCOMPARE(dialog.lowField(row)->isEnabled(), !greyed);
            QCOMPARE(dialog.rowNote(row) != nullptr, greyed);
            if (greyed) {
                QCOMPARE(dialog.rowNote(row)->text(), QString("not measured in delta wiring"));
                QVERIFY(dialog.rowNote(row)->isVisible());
                QVERIFY(darkestGrey(*dialog.rowNote(row)) > greyedText);
                QVERIFY(darkestGrey(*dialog.lowField(row)) > greyedText);
            }
        }
        dialog.accept();
        QCOMPARE(dialog.limits()[0].low, std::optional(207.0));
        QCOMPARE(dialog.limits()[0].high, std::optional(253.0));
    }

    // The screen opens the dialog for the wiring its device sends.
    void theLimitsDialogKnowsTheDevicesWiring() {
        TrendsRun run;
        run.frameText = test::deltaFrameText;
        run.add(120);
        TrendsBody body(run.readings, run.limits);
        body.resize(1280, 664);
        body.show();
        refresh(body);
        body.limitsButton()->click();
        auto* dialog = body.findChild<LimitsDialog*>();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->rowNote(0) != nullptr);
        QVERIFY(dialog->rowNote(1) == nullptr);
        dialog->reject();
    }

    // Limits make events: listed newest first, counted, and a click shows the event's span.
    void limitsMakeEventsThatAClickShows() {
        TrendsScreen screen(3000);
        TrendsRun& run = screen.run;
        TrendsBody& body = screen.body;
        QVERIFY(!body.eventList()->isVisible());
        QuantityLimits limits{};
        limits[0] = {207.0, 253.0};
        run.limits.setLimits(limits, run.readings.store());
        QVERIFY(body.eventList()->isVisible());
        // The spikes at 500 and 1497 s and 2494 s.
        QCOMPARE(body.eventList()->count(), 3);
        QCOMPARE(body.eventsTitle()->text(), QString("3 events"));
        QVERIFY(body.eventList()->item(0)->text().contains("above its high limit"));
        QTest::mouseClick(body.eventList()->viewport(), Qt::LeftButton, {},
                          body.eventList()->visualItemRect(body.eventList()->item(2)).center());
        TrendsView& view = *body.view();
        QVERIFY(view.span().from() <= run.timeAt(500) && run.timeAt(500) < view.span().to());
        QVERIFY(view.span().length() <= 60);
        run.add(1000);
        run.limits.catchUp(run.readings.store());
        QCOMPARE(body.eventList()->count(), 4);
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::TrendsScreenTest>(argc, argv);
}

#include "trends_screen_test.moc"
