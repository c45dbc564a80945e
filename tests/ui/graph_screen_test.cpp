// The Graphs screen: what shows in each wiring, the charts' ticks and labels, the selection with
// its tooltip and crosshair, and the choices under the charts.
#include <QButtonGroup>
#include <QChart>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

#include "acquisition/frame_parser.h"
#include "bodies/chart_line.h"
#include "bodies/graph_body.h"
#include "bodies/graph_widget.h"
#include "frames_text.h"
#include "image_save.h"
#include "my_home_page.h"
#include "ui_test_environment.h"
#include "views/value_ticks.h"

namespace kelvaro::ui {

using test::deltaFrameText;
using test::store;

namespace {

// A star frame whose first line carries this voltage in tenths.
std::string starFrameWithVoltage(int tenths) {
    std::string frame = test::starFrameText;
    frame.replace(frame.find("2301"), 4, std::to_string(tenths));
    return frame;
}

QRadioButton* radio(Graphbody& screen, Graphbody::Chart which, const QString& text) {
    for (QAbstractButton* button : screen.choices(which)->buttons()) {
        if (button->text() == text) {
            return qobject_cast<QRadioButton*>(button);
        }
    }
    return nullptr;
}

// Charts side by side are drawn the same height, so that their axes line up: the current chart,
// with no choice under it, and the voltage chart, with its choice row hidden in star wiring.
void chartsSideBySideLineUp(Graphbody& screen) {
    test::settleLayout(screen);
    for (const auto& [left, right] : {std::pair{Graphbody::voltage, Graphbody::current},
                                      std::pair{Graphbody::angle, Graphbody::power}}) {
        const QRect a(screen.chart(left)->mapTo(&screen, QPoint()), screen.chart(left)->size());
        const QRect b(screen.chart(right)->mapTo(&screen, QPoint()), screen.chart(right)->size());
        QCOMPARE(a.top(), b.top());
        QCOMPARE(a.height(), b.height());
    }
}

// Where record `index` of the chart's line is drawn, in the view's coordinates.
QPoint pointOf(GraphWidget& graph, int index) {
    return graph.mapFromScene(graph.chart()->mapToScene(graph.line().points().at(index)));
}

// Whether a line of the value grid is drawn across the plot at this value: the row of the value,
// or the one next to it, differs from the background a quarter of the way in.
bool gridLineAt(GraphWidget& graph, const QImage& image, qreal value) {
    const QRectF plot = graph.chart()->plotArea();
    const QPoint at = graph.mapFromScene(
        QPointF(plot.left() + plot.width() / 4, graph.positionOf({0, value}).y()));
    const QRgb background = graph.backgroundBrush().color().rgb();
    for (int dy : {-1, 0, 1}) {
        if (image.pixel(at.x(), at.y() + dy) != background) {
            return true;
        }
    }
    return false;
}

// The share of the pixels of one column (or row), from `from` to `to`, painted exactly in the
// crosshair's grey: up to two thirds on a crisp dashed line (less where it crosses the line and
// the grid), none on one spread over two pixels.
double crosshairShare(const QImage& image, int line, int from, int to, Qt::Orientation along) {
    int grey = 0;
    for (int i = from; i <= to; ++i) {
        const QRgb pixel = along == Qt::Vertical ? image.pixel(line, i) : image.pixel(i, line);
        grey += qRed(pixel) == 0xBF && qGreen(pixel) == 0xBF && qBlue(pixel) == 0xBF;
    }
    return static_cast<double>(grey) / (to - from + 1);
}

// Bounds that give each count of value ticks the chart can get, with the widest labels for that
// count, and the spreads users met with seven ticks.
std::vector<std::pair<std::int64_t, std::int64_t>> boundsForEveryTickCount() {
    std::map<std::size_t, std::pair<std::size_t, std::pair<std::int64_t, std::int64_t>>> widest;
    for (std::int64_t low : {-12346, -1001, 0, 24, 227, 394, 99990}) {
        for (std::int64_t spread = 2; spread <= 2000; ++spread) {
            const ValueTicks ticks =
                valueTicks(static_cast<double>(low), static_cast<double>(low + spread));
            std::size_t width = 0;
            for (const std::string& label : ticks.labels) {
                width = std::max(width, label.size());
            }
            auto& best = widest[ticks.values.size()];
            if (width > best.first) {
                best = {width, {low, low + spread}};
            }
        }
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> cases = {{227, 233}, {394, 400}, {24, 30}};
    for (const auto& [count, best] : widest) {
        cases.push_back(best.second);
    }
    return cases;
}

// Whether something is painted inside the rectangle: a pixel differs from the background.
bool paintedIn(const QImage& image, QRect rect, QRgb background) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != background) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class GraphScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void anEmptyHistoryShowsTheModeAndTheListOnly() {
        const Phases history;
        Graphbody screen(history);
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>"));
        QCOMPARE(screen.phaseList()->currentText(), QString("Phase 1"));
        QVERIFY(!screen.charts()->isVisibleTo(&screen));
        screen.tick();
        QVERIFY(!screen.charts()->isVisibleTo(&screen));
    }

    void starWiringShowsFourChartsAndOnlyThePowerChoice() {
        Phases history;
        for (int tenths : {2290, 2301, 2310}) {
            store(history, starFrameWithVoltage(tenths));
        }
        Graphbody screen(history);
        screen.resize(1280, 664);
        screen.show();
        QVERIFY(screen.charts()->isVisibleTo(&screen));
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>Star"));
        QCOMPARE(screen.title(Graphbody::voltage)->text(), QString("Voltage V1 (V)"));
        QCOMPARE(screen.title(Graphbody::angle)->text(), QString("Angle (I1,V1) (°)"));
        QCOMPARE(screen.title(Graphbody::current)->text(), QString("Current (A)"));
        QCOMPARE(screen.title(Graphbody::power)->text(), QString("Active power (W)"));
        QVERIFY(screen.choiceRow(Graphbody::voltage)->isHidden());
        QVERIFY(screen.choiceRow(Graphbody::angle)->isHidden());
        QVERIFY(!screen.panel(Graphbody::power)->isHidden());
        QVERIFY(radio(screen, Graphbody::power, "Actif")->isChecked());
        chartsSideBySideLineUp(screen);
        radio(screen, Graphbody::power, "Reactif")->click();
        QCOMPARE(screen.title(Graphbody::power)->text(), QString("Reactive power (var)"));
        radio(screen, Graphbody::power, "Actif")->click();
        // Voltages 229.0, 230.1 and 231.0: the axis runs 228..232.
        QCOMPARE(screen.chart(Graphbody::voltage)->valueTickLabels(),
                 (QStringList{"228.0", "229.0", "230.0", "231.0", "232.0"}));
        QCOMPARE(screen.chart(Graphbody::voltage)->positionLabels(), (QStringList{"0", "1", "2"}));
        test::saveScreenshot(screen, "graphs-star");
    }

    void deltaPhase2HidesThePowerChartAndShowsTheDeltaChoices() {
        Phases history;
        store(history, deltaFrameText);
        Graphbody screen(history);  // delta from the first paint, not from the first tick
        QVERIFY(!screen.choiceRow(Graphbody::voltage)->isHidden());
        QVERIFY(!screen.choiceRow(Graphbody::angle)->isHidden());
        emit screen.phaseList()->activated(1);
        QCOMPARE(screen.state().selectedPhase, std::string("Phase 2"));
        // Not a blank quarter: the chart's place says why there is no chart.
        QVERIFY(screen.chart(Graphbody::power)->isHidden());
        QVERIFY(!screen.powerNotMeasured()->isHidden());
        QCOMPARE(screen.powerNotMeasured()->text(),
                 QString("The device does not measure the power of Phase 2 in delta wiring."));
        QCOMPARE(screen.title(Graphbody::angle)->text(), QString("Angle (I2,V2) (°)"));
        radio(screen, Graphbody::voltage, "U")->click();
        QCOMPARE(screen.title(Graphbody::voltage)->text(), QString("Voltage U13 (V)"));
        QCOMPARE(screen.state().voltageKey, std::string("deltaVoltage"));
        const ChartLine& line = screen.chart(Graphbody::current)->line();
        QCOMPARE(line.points().size(), 1);
        QVERIFY(line.drawsADot());  // one record, drawn as a point
        emit screen.phaseList()->activated(0);
        screen.resize(1280, 664);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        chartsSideBySideLineUp(screen);
        test::saveScreenshot(screen, "graphs-delta");
    }

    // The value grid is drawn behind the chart, crisp in the row its value falls in: it must
    // fade with the chart when the values are stale, and follow new bounds in a full history
    // (where nothing else of the chart's layout changes).
    void theValueGridFadesWhenStaleAndFollowsTheBounds() {
        Phases history;
        for (int n = 0; n < 21; ++n) {
            store(history, starFrameWithVoltage(n == 0 ? 2290 : 2310));
        }
        Graphbody screen(history);
        screen.resize(1280, 664);
        screen.show();
        test::settleLayout(screen);
        GraphWidget& graph = *screen.chart(Graphbody::voltage);
        QImage image = graph.grab().toImage();
        const QRgb background = graph.backgroundBrush().color().rgb();
        for (qreal value : {228.0, 232.0}) {
            QVERIFY(gridLineAt(graph, image, value));
            const QRectF plot = graph.chart()->plotArea();
            const QPoint at = graph.mapFromScene(QPointF(
                plot.left() + plot.width() / 4, std::floor(graph.positionOf({0, value}).y())));
            QVERIFY(image.pixel(at) != background);
            QCOMPARE(image.pixel(at + QPoint(0, -1)), background);
            QCOMPARE(image.pixel(at + QPoint(0, 1)), background);
        }
        QVERIFY(!gridLineAt(graph, image, 228.5));
        const QPoint top = graph.mapFromScene(graph.chart()->plotArea().center().x(),
                                              graph.chart()->plotArea().top());
        const int fresh = qGray(image.pixel(top));
        screen.showStale(true);
        QVERIFY(qGray(graph.grab().toImage().pixel(top)) > fresh);
        screen.showStale(false);

        store(history, starFrameWithVoltage(2500));
        screen.tick();
        const QStringList ticks = graph.valueTickLabels();
        QVERIFY(!ticks.contains("232.0"));
        image = graph.grab().toImage();
        for (const QString& tick : ticks) {
            QVERIFY2(gridLineAt(graph, image, tick.toDouble()), qPrintable(tick));
        }
        QVERIFY(!gridLineAt(graph, image, 232.0));
    }

    // The tooltip and the crosshair are the pointer's: the pictures of a chart and of all the
    // charts are the same with a selection as without, and the selection shows again after.
    void thePicturesLeaveTheSelectionOut() {
        Phases history;
        for (int tenths : {2290, 2301, 2314}) {
            store(history, starFrameWithVoltage(tenths));
        }
        Graphbody screen(history);
        screen.resize(1280, 664);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        test::settleLayout(screen);
        const QImage chart = screen.chartImage(Graphbody::voltage);
        const QImage all = screen.chartsImage();
        GraphWidget& graph = *screen.chart(Graphbody::voltage);
        const QImage unselected = graph.grab().toImage();
        QTest::mousePress(graph.viewport(), Qt::LeftButton, {}, pointOf(graph, 1) + QPoint(3, 0));
        QCOMPARE(graph.selected(), std::optional<std::size_t>(1));
        QVERIFY(graph.grab().toImage() != unselected);
        QCOMPARE(screen.chartImage(Graphbody::voltage), chart);
        QCOMPARE(screen.chartsImage(), all);
        QVERIFY(graph.grab().toImage() != unselected);
    }

    void aPressSelectsTheNearestRecordWithTooltipAndCrosshair() {
        Phases history;
        for (int tenths : {2290, 2301, 2314}) {
            store(history, starFrameWithVoltage(tenths));
        }
        Graphbody screen(history);
        screen.resize(1280, 664);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        test::settleLayout(screen);
        GraphWidget& graph = *screen.chart(Graphbody::voltage);
        QTest::mousePress(graph.viewport(), Qt::LeftButton, {}, pointOf(graph, 1) + QPoint(3, 0));
        QCOMPARE(graph.selected(), std::optional<std::size_t>(1));
        QCOMPARE(graph.tooltipText(), QString("reading 1\n230.1 V"));
        // Dashed 4 on, 2 off, crisp in the crosshair's grey: one column at the pointer, one row
        // at the selected value, and nothing of that grey beside them.
        const QImage image = graph.grab().toImage();
        const QRect plot = graph.chart()->plotArea().toRect();
        for (const auto& [at, along] : {std::pair(pointOf(graph, 1).x() + 3, Qt::Vertical),
                                        std::pair(pointOf(graph, 1).y(), Qt::Horizontal)}) {
            const int from = along == Qt::Vertical ? plot.top() : plot.left();
            const int to = along == Qt::Vertical ? plot.bottom() : plot.right();
            std::vector<double> shares;
            for (int line = at - 2; line <= at + 2; ++line) {
                shares.push_back(crosshairShare(image, line, from, to, along));
            }
            const auto crisp = std::max_element(shares.begin(), shares.end());
            QVERIFY2(*crisp > 0.45 && *crisp < 0.8, qPrintable(QString::number(*crisp)));
            for (auto share = shares.begin(); share != shares.end(); ++share) {
                QVERIFY(share == crisp || *share < 0.05);
            }
        }

        // Dragging moves the selection; the other charts keep their own.
        QMouseEvent drag(QEvent::MouseMove, pointOf(graph, 0),
                         graph.viewport()->mapToGlobal(pointOf(graph, 0)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(graph.viewport(), &drag);
        QCOMPARE(graph.selected(), std::optional<std::size_t>(0));
        QCOMPARE(graph.tooltipText(), QString("reading 0\n229.0 V"));
        QVERIFY(!screen.chart(Graphbody::current)->selected());

        QTest::mousePress(graph.viewport(), Qt::LeftButton, {}, pointOf(graph, 2));
        screen.tick();
        // The selection survives the tick.
        QCOMPARE(graph.tooltipText(), QString("reading 2\n231.4 V"));
        test::saveScreenshot(screen, "graphs-tooltip");
    }

    // Every value label is painted whole, whatever the count of ticks and the width of the
    // labels, at the default size and at the smallest.
    void everyValueLabelIsPaintedWhole() {
        const std::vector<ChartRecord> records = {{Phase{}, "0", std::nullopt}};
        for (const auto& [low, high] : boundsForEveryTickCount()) {
            for (QSize size : {QSize(560, 210), QSize(GraphWidget::smallestBoxWidth + 60,
                                                      GraphWidget::smallestBoxHeight + 60)}) {
                GraphWidget graph;
                graph.resize(size);
                graph.plot(records, "voltage", low, high);
                graph.show();
                test::settleLayout(graph);
                const QString context = QString("%1..%2 at %3 by %4")
                                            .arg(low)
                                            .arg(high)
                                            .arg(size.width())
                                            .arg(size.height());
                QStringList expected;
                for (const std::string& label :
                     valueTicks(static_cast<double>(low), static_cast<double>(high)).labels) {
                    expected.append(QString::fromStdString(label));
                }
                QCOMPARE(graph.valueTickLabels(), expected);

                const QImage image = graph.grab().toImage();
                const QRgb background = graph.backgroundBrush().color().rgb();
                const qreal plotLeft = graph.chart()->plotArea().left();
                QList<QRectF> painted;
                for (QGraphicsItem* item : graph.scene()->items()) {
                    auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item);
                    if (text == nullptr || !text->isVisible() || !expected.contains(text->text())) {
                        continue;
                    }
                    const QRectF box = text->sceneBoundingRect();
                    QVERIFY2(QRectF(graph.rect()).contains(box), qPrintable(context));
                    QVERIFY2(box.right() < plotLeft, qPrintable(context));
                    QVERIFY2(paintedIn(image, box.toAlignedRect(), background),
                             qPrintable(context));
                    if (size == QSize(560, 210)) {
                        for (const QRectF& other : painted) {
                            QVERIFY2(!other.intersects(box), qPrintable(context));
                        }
                    }
                    painted.append(box);
                }
                QCOMPARE(painted.size(), expected.size());
            }
        }
    }

    // A choice shows the whole history the new way at once, with its bounds.
    void aChoiceRedrawsTheWholeHistoryAtOnce() {
        Phases history;
        for (int n = 0; n < 3; ++n) {
            store(history, deltaFrameText);
        }
        Graphbody screen(history);
        screen.tick();
        radio(screen, Graphbody::voltage, "U")->click();
        QCOMPARE(screen.chart(Graphbody::voltage)->line().points().size(), 3);
        QVERIFY(screen.chart(Graphbody::voltage)->valueTickLabels().contains("400.0"));

        radio(screen, Graphbody::power, "Reactif")->click();
        QCOMPARE(screen.state().minForGraph[3], std::int64_t{-301});
        QVERIFY(screen.chart(Graphbody::power)->valueTickLabels().contains("-300.0"));
    }

    // Line-voltage choices in delta wiring, then star frames: the charts go back to the phase
    // voltage and its angle, titles and bounds with them.
    void aWiringWithoutTheChoiceFallsBackToTheFirst() {
        Phases history;
        store(history, deltaFrameText);
        Graphbody screen(history);
        screen.tick();
        radio(screen, Graphbody::voltage, "U")->click();
        radio(screen, Graphbody::angle, "(I,U)")->click();
        QCOMPARE(screen.title(Graphbody::voltage)->text(), QString("Voltage U12 (V)"));
        for (int n = 0; n < 21; ++n) {
            store(history, test::starFrameText);
        }
        screen.tick();
        QCOMPARE(screen.title(Graphbody::voltage)->text(), QString("Voltage V1 (V)"));
        QCOMPARE(screen.title(Graphbody::angle)->text(), QString("Angle (I1,V1) (°)"));
        QVERIFY(screen.choiceRow(Graphbody::voltage)->isHidden());
        QVERIFY(screen.chart(Graphbody::voltage)->valueTickLabels().contains("230.0"));
    }

    // A saved chart carries its phase, title, unit and the time of the newest reading, above
    // the chart; its offered name says what and when.
    void aSavedChartCarriesItsContext() {
        Phases history;
        store(history, test::starFrameText);
        Graphbody screen(history);
        screen.resize(1280, 664);
        screen.show();
        test::settleLayout(screen);
        screen.showNewestReading(LocalTime{2026, 12, 17, 14, 3, 7});
        QCOMPARE(screen.chartImageName(Graphbody::voltage),
                 QString("Kelvaro Phase 1 Voltage V1 2026-12-17 14.03.07.png"));
        QCOMPARE(screen.chartsImageName(),
                 QString("Kelvaro Phase 1 Graphs 2026-12-17 14.03.07.png"));

        GraphWidget& chart = *screen.chart(Graphbody::current);
        const QImage image = screen.chartImage(Graphbody::current);
        const int caption = image.height() - chart.height();
        QVERIFY(caption > 20);
        QVERIFY(image.width() >= chart.width());
        QVERIFY(paintedIn(image, QRect(0, 0, image.width(), caption),
                          screen.palette().window().color().rgb()));
        const QRgb ground = screen.palette().window().color().rgb();
        QVERIFY(!paintedIn(image, QRect(0, 0, pictureMargin, image.height()), ground));

        // All the charts, with a margin, and without the choices under them.
        const QImage all = screen.chartsImage();
        const int top = all.height() - pictureMargin - screen.charts()->height();
        QVERIFY(top > 20);
        QVERIFY(!paintedIn(all, QRect(0, 0, pictureMargin, all.height()), ground));
        QVERIFY(!paintedIn(all, QRect(0, all.height() - pictureMargin, all.width(), pictureMargin),
                           ground));
        const QWidget* row = screen.choiceRow(Graphbody::power);
        QVERIFY(!row->isHidden());
        const QRect rowInPicture(row->mapTo(screen.charts(), QPoint()) + QPoint(pictureMargin, top),
                                 row->size());
        QVERIFY(!paintedIn(all, rowInPicture, ground));
        test::saveImageIfAsked(image, "graphs-saved-chart");
        test::saveImageIfAsked(all, "graphs-saved-all");
    }

    void savingTheImageSaysWhenItCannot() {
        Phases history;
        store(history, test::starFrameText);
        Graphbody screen(history);
        QTemporaryDir folder;
        const QImage image = screen.chartImage(Graphbody::current);
        const QString path = folder.filePath("chart.png");
        QCOMPARE(saveImage(image, path), std::nullopt);
        QVERIFY(QFileInfo(path).size() > 0);
        const auto error = saveImage(image, "/nonexistent/chart.png");
        QVERIFY(error);
        QVERIFY(error->contains("/nonexistent/chart.png"));
    }

    // The dialog opens in Pictures (the home folder on a machine without one), then wherever
    // the user saved last.
    void theSaveDialogOpensInPicturesThenTheLastFolder() {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QCOMPARE(imageFolder(), QDir(pictures).exists() ? pictures : QDir::homePath());
        const QString first = imageFolder();
        QTemporaryDir folder;
        QWidget parent;
        QString openedIn;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            openedIn = dialog->directory().absolutePath();
            dialog->selectFile(folder.filePath("report.png"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        askAndSaveImage(parent, QImage(4, 4, QImage::Format_RGB32), "Kelvaro Fresnel.png");
        QCOMPARE(openedIn, QDir(first).absolutePath());
        QVERIFY(QFileInfo::exists(folder.filePath("report.png")));
        // Said as the window's other saves say where they went.
        const auto said = parent.findChildren<QMessageBox*>();
        QCOMPARE(said.size(), 1);
        QCOMPARE(
            said.front()->text(),
            "Saved the image to " + QDir::toNativeSeparators(folder.filePath("report.png")) + ".");
        QCOMPARE(imageFolder(), QDir(folder.path()).absolutePath());
    }

    void comingBackToTheScreenResetsTheChoices() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.chooseEntry(BodyKind::graphs);
        auto* graphs = qobject_cast<Graphbody*>(page.currentBody());
        QVERIFY(graphs);
        emit graphs->phaseList()->activated(2);
        page.chooseEntry(BodyKind::data);
        page.chooseEntry(BodyKind::graphs);
        graphs = qobject_cast<Graphbody*>(page.currentBody());
        QCOMPARE(graphs->state().selectedPhase, std::string("Phase 1"));
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::GraphScreenTest>(argc, argv);
}

#include "graph_screen_test.moc"
