// The Graphs screen: what shows in each wiring, the charts' ticks and labels, the selection with
// its tooltip and crosshair, and the choices under the charts.
#include <QButtonGroup>
#include <QChart>
#include <QComboBox>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QLineSeries>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "acquisition/frame_parser.h"
#include "bodies/graph_body.h"
#include "bodies/graph_widget.h"
#include "frames_text.h"
#include "image_save.h"
#include "my_home_page.h"
#include "ui_test_environment.h"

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

// Where record `index` of the chart's line is drawn, in the view's coordinates.
QPoint pointOf(GraphWidget& graph, int index) {
    auto* line = qobject_cast<QLineSeries*>(graph.chart()->series().first());
    const QPointF scene = graph.chart()->mapToPosition(line->at(index), line);
    return graph.mapFromScene(scene);
}

// Whether a line of the value grid is drawn across the plot at this value: the row of the value,
// or the one next to it, differs from the background a quarter of the way in.
bool gridLineAt(GraphWidget& graph, const QImage& image, qreal value) {
    auto* line = qobject_cast<QLineSeries*>(graph.chart()->series().first());
    const QRectF plot = graph.chart()->plotArea();
    const QPoint at = graph.mapFromScene(QPointF(
        plot.left() + plot.width() / 4, graph.chart()->mapToPosition({0, value}, line).y()));
    const QRgb background = graph.backgroundBrush().color().rgb();
    for (int dy : {-1, 0, 1}) {
        if (image.pixel(at.x(), at.y() + dy) != background) {
            return true;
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
        QVERIFY(screen.charts()->isHidden());
        screen.tick();
        QVERIFY(screen.charts()->isHidden());
    }

    void starWiringShowsFourChartsAndOnlyThePowerChoice() {
        Phases history;
        for (int tenths : {2290, 2301, 2310}) {
            store(history, starFrameWithVoltage(tenths));
        }
        Graphbody screen(history);
        screen.resize(1280, 664);
        screen.show();
        QVERIFY(!screen.charts()->isHidden());
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>Star"));
        QCOMPARE(screen.title(Graphbody::voltage)->text(), QString("Voltage V1"));
        QCOMPARE(screen.title(Graphbody::angle)->text(), QString("Angle (I1,V1)"));
        QCOMPARE(screen.title(Graphbody::current)->text(), QString("Current"));
        QCOMPARE(screen.title(Graphbody::power)->text(), QString("Power"));
        QVERIFY(screen.choiceRow(Graphbody::voltage)->isHidden());
        QVERIFY(screen.choiceRow(Graphbody::angle)->isHidden());
        QVERIFY(!screen.panel(Graphbody::power)->isHidden());
        QVERIFY(radio(screen, Graphbody::power, "Actif")->isChecked());
        // Voltages 229.0, 230.1 and 231.0: the axis runs 228..232.
        QCOMPARE(screen.chart(Graphbody::voltage)->valueTickLabels(),
                 (QStringList{"228.0", "229.0", "230.0", "231.0", "232.0"}));
        QCOMPARE(screen.chart(Graphbody::voltage)->positionLabels(), (QStringList{"0", "1", "2"}));
        test::saveScreenshot(screen, "graphs-star");
    }

    void deltaPhase2HidesThePowerChartAndShowsTheDeltaChoices() {
        Phases history;
        store(history, deltaFrameText);
        Graphbody screen(history);
        screen.tick();  // the wiring letter comes with the ticks
        QVERIFY(!screen.choiceRow(Graphbody::voltage)->isHidden());
        QVERIFY(!screen.choiceRow(Graphbody::angle)->isHidden());
        emit screen.phaseList()->activated(1);
        QCOMPARE(screen.state().selectedPhase, std::string("Phase 2"));
        QVERIFY(screen.panel(Graphbody::power)->isHidden());
        QCOMPARE(screen.title(Graphbody::angle)->text(), QString("Angle (I2,V2)"));
        radio(screen, Graphbody::voltage, "U")->click();
        QCOMPARE(screen.title(Graphbody::voltage)->text(), QString("Voltage U13"));
        QCOMPARE(screen.state().voltageKey, std::string("deltaVoltage"));
        auto* line =
            qobject_cast<QLineSeries*>(screen.chart(Graphbody::current)->chart()->series().first());
        QCOMPARE(line->count(), 1);
        QVERIFY(line->pointsVisible());  // one record, drawn as a point
        emit screen.phaseList()->activated(0);
        screen.resize(1280, 664);
        test::saveScreenshot(screen, "graphs-delta");
    }

    // The value grid is drawn into the view's cached background: it must fade with the chart
    // when the values are stale, and follow new bounds in a full history (where nothing else of
    // the chart's layout changes).
    void theValueGridFadesWhenStaleAndFollowsTheBounds() {
        Phases history;
        for (int n = 0; n < 21; ++n) {
            store(history, starFrameWithVoltage(n == 0 ? 2290 : 2310));
        }
        Graphbody screen(history);
        screen.resize(1280, 664);
        screen.show();
        GraphWidget& graph = *screen.chart(Graphbody::voltage);
        QImage image = graph.grab().toImage();
        for (qreal value : {228.0, 232.0}) {
            QVERIFY(gridLineAt(graph, image, value));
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

    void aPressSelectsTheNearestRecordWithTooltipAndCrosshair() {
        Phases history;
        for (int tenths : {2290, 2301, 2314}) {
            store(history, starFrameWithVoltage(tenths));
        }
        Graphbody screen(history);
        screen.resize(1280, 664);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        GraphWidget& graph = *screen.chart(Graphbody::voltage);
        QTest::mousePress(graph.viewport(), Qt::LeftButton, {}, pointOf(graph, 2) + QPoint(3, 0));
        QCOMPARE(graph.selected(), std::optional<std::size_t>(2));
        QCOMPARE(graph.tooltipText(), QString("cpt: 2\nvoltage: 231.4"));
        QVERIFY(graph.verticalCrosshair()->isVisible());
        const QPen pen = graph.horizontalCrosshair()->pen();
        QCOMPARE(pen.color(), QColor::fromRgba(0xFFBFBFBF));
        QCOMPARE(pen.dashPattern(), (QList<qreal>{4, 2}));
        QCOMPARE(pen.width(), 1);

        // Dragging moves the selection; the other charts keep their own.
        QMouseEvent drag(QEvent::MouseMove, pointOf(graph, 0),
                         graph.viewport()->mapToGlobal(pointOf(graph, 0)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(graph.viewport(), &drag);
        QCOMPARE(graph.selected(), std::optional<std::size_t>(0));
        QCOMPARE(graph.tooltipText(), QString("cpt: 0\nvoltage: 229.0"));
        QVERIFY(!screen.chart(Graphbody::current)->selected());

        QTest::mousePress(graph.viewport(), Qt::LeftButton, {}, pointOf(graph, 1));
        screen.tick();
        // The selection survives the tick.
        QCOMPARE(graph.tooltipText(), QString("cpt: 1\nvoltage: 230.1"));
        test::saveScreenshot(screen, "graphs-tooltip");
    }

    void aPowerChoicePlotsTheNewKeyWithTheOldBoundsUntilTheTick() {
        Phases history;
        store(history, test::starFrameText);
        Graphbody screen(history);
        radio(screen, Graphbody::power, "Reactif")->click();
        QCOMPARE(screen.state().powerKey, std::string("reactivePowerInst"));
        QCOMPARE(screen.state().minForGraph[3], std::int64_t{1149});
        screen.tick();
        QCOMPARE(screen.state().minForGraph[3], std::int64_t{-301});
    }

    void savingTheImageSaysWhenItCannot() {
        Phases history;
        store(history, test::starFrameText);
        Graphbody screen(history);
        QTemporaryDir folder;
        const QString path = folder.filePath("chart.png");
        QCOMPARE(saveImage(*screen.chart(Graphbody::current), path), std::nullopt);
        QVERIFY(QFileInfo(path).size() > 0);
        const auto error = saveImage(*screen.chart(Graphbody::current), "/nonexistent/chart.png");
        QVERIFY(error);
        QVERIFY(error->contains("/nonexistent/chart.png"));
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
