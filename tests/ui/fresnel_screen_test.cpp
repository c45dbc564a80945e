// The Fresnel Diagram screen: the phasors as pixels, the legend in V and U forms, the show
// flags kept across visits, and the voltage reference row following the ticks.
#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "acquisition/frame_parser.h"
#include "bodies/fresnel_body.h"
#include "bodies/fresnel_painter.h"
#include "frames_text.h"
#include "image_save.h"
#include "my_home_page.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

using test::deltaFrameText;
using test::store;

namespace {

// The diagram at its size in the default window, where the core's geometry stands as it is.
QImage picture(FresnelDiagram& diagram) {
    diagram.setSide(500);
    QImage image(500, 500, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    diagram.paintDiagram(painter);
    return image;
}

// Whether a pixel of this colour lies within two pixels of the point, along a hairline.
bool colourNear(const QImage& image, QPointF at, QRgb colour) {
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (image.valid(p) && image.pixel(p) == colour) {
                return true;
            }
        }
    }
    return false;
}

// A point two thirds along each phasor, away from where they cross.
QPointF alongPhasor(const Phasor& phasor) {
    return {phasor.start.x + (phasor.end.x - phasor.start.x) * 2 / 3,
            phasor.start.y + (phasor.end.y - phasor.start.y) * 2 / 3};
}

// Two thirds along a phasor of this length at this direction, worked by hand (degrees
// counter-clockwise, y upwards).
QPointF twoThirdsAt(double degrees, double length) {
    const double radians = degrees * std::numbers::pi / 180;
    return {250 + length * 2 / 3 * std::cos(radians), 250 - length * 2 / 3 * std::sin(radians)};
}

constexpr QRgb blue = 0xFF2196F3;
constexpr QRgb red = 0xFFF44336;
constexpr QRgb green = 0xFF4CAF50;

const char* const balancedDeltaFrame =
    "A,D,4000,52,20,1150,-300,1140,-310,987,-78,60\n"
    "B,D,4000,48,20,1050,-380,1045,-385,950,-80,60\n"
    "C,D,4000,50,20,1100,-350,1090,-355,970,-79,60\n"
    "T,D,4000,150,20,3300,-1030,3275,-1050,2907,-237,60\n";

const char* const singlePhaseFrame =
    "A,M,2301,52,15,1,1,1,1,1,1,60\nB,M,0,0,0,0,0,0,0,0,0,60\n"
    "C,M,0,0,0,0,0,0,0,0,0,60\nT,M,2301,52,15,1,1,1,1,1,1,60\n";

// The darkest pixel a label paints: black text paints near 0, greyed text no darker than its
// grey, no text at all the ground.
int darkestGrey(QWidget& label) {
    const QImage image = label.grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    return darkest;
}

void resetFlags() {
    FresnelShowFlags::instance() = FresnelShowFlags{};
}

QRadioButton* choice(Fresnelbody& screen, const QString& text) {
    for (QAbstractButton* button : screen.voltageChoices()->buttons()) {
        if (button->text() == text) {
            return qobject_cast<QRadioButton*>(button);
        }
    }
    return nullptr;
}

}  // namespace

class FresnelScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { resetFlags(); }

    void beforeAnyFrameOnlyTheFrameIsDrawn() {
        const Phases history;
        Fresnelbody screen(history);
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>"));
        QVERIFY(screen.accordingRow()->isHidden());
        QVERIFY(screen.legend()->isHidden());
        const QImage image = picture(*screen.diagram());
        QCOMPARE(image.pixel(0, 250), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(400, 250), qRgb(255, 255, 255));
    }

    void eachDrawnPhasorHasItsColourAndAHiddenPhaseLeavesNone() {
        Phases history;
        store(history, test::starFrameText);
        Fresnelbody screen(history);
        const auto phasors = fresnelPhasors(history, "V", {});
        QImage image = picture(*screen.diagram());
        for (const Phasor& phasor : phasors) {
            QVERIFY2(colourNear(image, alongPhasor(phasor), phasor.colour), phasor.label.c_str());
        }
        screen.checkBox(2)->toggled();
        QVERIFY(!FresnelShowFlags::instance().showPhase2);
        QVERIFY(!screen.checkBox(2)->isChecked());
        image = picture(*screen.diagram());
        for (const Phasor& phasor : phasors) {
            const bool red = phasor.label.back() == '2';
            QCOMPARE(colourNear(image, alongPhasor(phasor), phasor.colour), !red);
        }
        QCOMPARE(screen.legendLine(2)->text().left(10), QString("(I2,V2) : "));
    }

    void theLegendReadsTheNewestRecordsInStarWiring() {
        Phases history;
        store(history, test::starFrameText);
        Fresnelbody screen(history);
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>Star"));
        QCOMPARE(screen.legendLine(1)->text(), QString("(I1,V1) : 345°, 5.2 A, 230.1 V"));
        QCOMPARE(screen.checkBoxText(3)->text(), QString("V3 : "));
        QVERIFY(screen.checkBox(1)->isChecked());
        QCOMPARE(screen.checkBox(1)->fillColour(), orange);
        screen.resize(1280, 664);
        test::saveScreenshot(screen, "fresnel-star");
    }

    // Star frames after "U": the row that offers the choice is gone, so the diagram and the
    // legend go back to the phase voltages rather than stay on a choice the user cannot undo.
    void deltaShowsTheReferenceFromTheFirstPaintAndStarFramesGoBackToV() {
        Phases history;
        store(history, deltaFrameText);
        Fresnelbody screen(history);
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>Delta"));
        QVERIFY(!screen.accordingRow()->isHidden());
        QVERIFY(choice(screen, "V")->isChecked());
        choice(screen, "U")->click();
        QCOMPARE(screen.legendLine(1)->text(), QString("(I1,U12) : 20°, 5.2 A, 400.0 V"));
        QCOMPARE(screen.legendLine(3)->text().left(11), QString("(I3,U32) : "));
        QCOMPARE(screen.checkBoxText(2)->text(), QString("U2 : "));
        screen.resize(1280, 664);
        test::saveScreenshot(screen, "fresnel-delta-u");

        store(history, test::starFrameText);
        screen.tick();
        QVERIFY(screen.accordingRow()->isHidden());
        QCOMPARE(screen.legendLine(1)->text().left(10), QString("(I1,V1) : "));
        QCOMPARE(screen.checkBoxText(2)->text(), QString("V2 : "));
        QCOMPARE(screen.voltageMode(), std::string("V"));
    }

    // A balanced delta whose currents lag their line voltages by 20 degrees, worked by hand:
    // I1 at 10, I2 at 310, I3 at 70 degrees in both modes; V1, V2, V3 at 0, 240, 120; U12, U13,
    // U32 at 30, 330, 90. The currents stay 120 degrees apart in "U" too.
    void theLineVoltagesStandWhereTheLegendsAnglesPutThem_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<bool>("drawn");
        for (const char* mode : {"V", "U"}) {
            const bool u = mode == QString("U");
            QTest::addRow("%s I1", mode) << QString(mode) << twoThirdsAt(10, 110) << blue << true;
            QTest::addRow("%s I2", mode) << QString(mode) << twoThirdsAt(310, 110) << red << true;
            QTest::addRow("%s I3", mode) << QString(mode) << twoThirdsAt(70, 110) << green << true;
            QTest::addRow("%s V1", mode) << QString(mode) << twoThirdsAt(0, 220) << blue << !u;
            QTest::addRow("%s V2", mode) << QString(mode) << twoThirdsAt(240, 220) << red << !u;
            QTest::addRow("%s V3", mode) << QString(mode) << twoThirdsAt(120, 220) << green << !u;
            QTest::addRow("%s U12", mode) << QString(mode) << twoThirdsAt(30, 220) << blue << u;
            QTest::addRow("%s U13", mode) << QString(mode) << twoThirdsAt(330, 220) << red << u;
            QTest::addRow("%s U32", mode) << QString(mode) << twoThirdsAt(90, 220) << green << u;
        }
    }
    void theLineVoltagesStandWhereTheLegendsAnglesPutThem() {
        QFETCH(QString, mode);
        QFETCH(QPointF, at);
        QFETCH(QRgb, colour);
        QFETCH(bool, drawn);
        Phases history;
        store(history, balancedDeltaFrame);
        Fresnelbody screen(history);
        choice(screen, mode)->click();
        QCOMPARE(screen.voltageMode(), mode.toStdString());
        QCOMPARE(colourNear(picture(*screen.diagram()), at, colour), drawn);
    }

    // Labelled as the legend pairs them, once each: no two labels are painted over each other.
    void theLineVoltagesAreLabelledAsTheLegendPairsThem() {
        Phases history;
        store(history, balancedDeltaFrame);
        Fresnelbody screen(history);
        choice(screen, "U")->click();
        QCOMPARE(screen.legendLine(2)->text(), QString("(I2,U13) : 20°, 4.8 A, 400.0 V"));
        QCOMPARE(screen.checkBoxText(1)->text(), QString("U1 : "));
        QStringList labels;
        std::vector<QRectF> corners;
        for (const Phasor& phasor : fresnelPhasors(history, "U", {})) {
            labels << QString::fromStdString(phasor.label);
            const QRectF box(QPointF(phasor.labelCorner->x, phasor.labelCorner->y), QSizeF(30, 20));
            for (const QRectF& other : corners) {
                QVERIFY2(!box.intersects(other), qPrintable(labels.back()));
            }
            corners.push_back(box);
        }
        QCOMPARE(labels, (QStringList{"U12", "U32", "U13", "I1", "I3", "I2"}));
        for (QSize size : {QSize(1024, 544), QSize(1280, 664), QSize(1920, 1024)}) {
            screen.resize(size);
            screen.show();
            test::settleLayout(screen);
            test::saveScreenshot(screen, QString("fresnel-delta-u-%1").arg(size.width()), size);
        }
    }

    // A single-phase meter's lines 2 and 3 hold zeros: no phasors of theirs are drawn, and
    // their legend lines say, greyed, that there is nothing to read.
    void singlePhaseWiringShowsPhase1Only() {
        Phases history;
        store(history, singlePhaseFrame);
        Fresnelbody screen(history);
        screen.resize(1280, 664);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>Monophase"));
        const QImage image = picture(*screen.diagram());
        QVERIFY(colourNear(image, twoThirdsAt(0, 220), blue));
        QVERIFY(colourNear(image, twoThirdsAt(-15, 110), blue));
        QVERIFY(!colourNear(image, twoThirdsAt(240, 220), red));
        QVERIFY(!colourNear(image, twoThirdsAt(120, 220), green));
        QVERIFY2(!colourNear(image, twoThirdsAt(240, 110), red), "I2, at zero degrees");
        QVERIFY(!colourNear(image, twoThirdsAt(120, 110), green));
        QCOMPARE(screen.legendLine(1)->text(), QString("(I1,V1) : 15°, 5.2 A, 230.1 V"));
        QCOMPARE(screen.legendLine(2)->text(), QString("(I2,V2) : —"));
        QCOMPARE(screen.legendLine(3)->text(), QString("(I3,V3) : —"));
        QCOMPARE(screen.checkBoxText(2)->text(), QString("V2 : "));
        QVERIFY(darkestGrey(*screen.legendLine(1)) < 60);
        for (int phase : {2, 3}) {
            const int darkest = darkestGrey(*screen.legendLine(phase));
            QVERIFY2(darkest >= 120 && darkest < 200, qPrintable(QString::number(darkest)));
        }
        // A saved picture's colour key names phase 1 alone.
        const QImage saved = screen.image();
        const QRect key(pictureMargin + screen.diagram()->width(), 0,
                        saved.width() - pictureMargin - screen.diagram()->width(), saved.height());
        const auto colourIn = [&saved, &key](QRgb colour) {
            for (int y = key.top(); y <= key.bottom(); ++y) {
                for (int x = key.left(); x <= key.right(); ++x) {
                    if (saved.pixel(x, y) == colour) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(colourIn(blue));
        QVERIFY(!colourIn(red));
        QVERIFY(!colourIn(green));
        test::saveScreenshot(screen, "fresnel-mono");
    }

    // At twice the scale a phasor is two device pixels wide, at 1x one.
    void aPhasorIsOneLogicalPixelWide_data() {
        QTest::addColumn<int>("ratio");
        QTest::newRow("1x") << 1;
        QTest::newRow("2x") << 2;
    }
    void aPhasorIsOneLogicalPixelWide() {
        QFETCH(int, ratio);
        Phases history;
        store(history, balancedDeltaFrame);
        FresnelDiagram diagram(history);
        diagram.setSide(500);
        QImage image(500 * ratio, 500 * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        diagram.paintDiagram(painter);
        painter.end();
        // Across V1, which runs along y = 250, at x = 400: blue rows, counted in device pixels.
        int rows = 0;
        for (int y = 240 * ratio; y < 260 * ratio; ++y) {
            rows += image.pixel(400 * ratio, y) == blue ? 1 : 0;
        }
        QCOMPARE(rows, ratio);
    }

    // A click toggles the box and leaves it orange: black belongs to a box held, hovered or
    // reached by the keyboard.
    void aClickedCheckBoxDoesNotStayBlack() {
        Phases history;
        store(history, test::starFrameText);
        Fresnelbody screen(history);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        PhaseCheckBox* box = screen.checkBox(1);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QTest::mouseMove(&screen, QPoint(1, 1));  // the pointer leaves the box
        QTRY_COMPARE_WITH_TIMEOUT(box->fillColour(), orange, test::eventTimeoutMs);
        box->clearFocus();
        box->setFocus(Qt::TabFocusReason);
        QCOMPARE(box->fillColour(), QColor(Qt::black));
    }

    // The diagram grows and shrinks with the window as a square, its labels keeping their size,
    // in every wiring and voltage reference.
    void theDiagramIsASquareThatFollowsTheWindow_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("star") << QString(test::starFrameText) << "V"
                              << "fresnel";
        QTest::newRow("delta V") << QString(deltaFrameText) << "V"
                                 << "";
        QTest::newRow("delta U") << QString(deltaFrameText) << "U"
                                 << "";
        QTest::newRow("single-phase") << QString(singlePhaseFrame) << "V"
                                      << "";
    }
    void theDiagramIsASquareThatFollowsTheWindow() {
        QFETCH(QString, frame);
        QFETCH(QString, mode);
        QFETCH(QString, name);
        Phases history;
        store(history, frame.toStdString());
        Fresnelbody screen(history);
        if (mode == "U") {
            choice(screen, "U")->click();
        }
        screen.show();
        int previous = 0;
        for (QSize size : {QSize(1024, 544), QSize(1280, 664), QSize(1920, 1024)}) {
            screen.resize(size);
            test::settleLayout(screen);
            const FresnelDiagram& diagram = *screen.diagram();
            QVERIFY2(diagram.side() > previous, qPrintable(QString::number(size.width())));
            previous = diagram.side();
            QCOMPARE(diagram.height(), diagram.side() + FresnelDiagram::labelHeight);
            QVERIFY(screen.legend()->geometry().left() >= diagram.side());
            QVERIFY(screen.legend()->mapTo(&screen, QPoint(screen.legend()->width(), 0)).x() <=
                    size.width());
            QVERIFY(diagram.mapTo(&screen, QPoint(0, diagram.height())).y() <= size.height());
            if (!name.isEmpty()) {
                test::saveScreenshot(screen, QString("%1-%2").arg(name).arg(size.width()), size);
            }
        }
    }

    // A saved diagram carries the wiring, the time and the legend, above the diagram.
    void aSavedDiagramCarriesItsContext() {
        Phases history;
        store(history, test::starFrameText);
        Fresnelbody screen(history);
        screen.showNewestReading(LocalTime{2026, 12, 17, 14, 3, 7});
        QCOMPARE(screen.imageName(), QString("Kelvaro Fresnel 2026-12-17 14.03.07.png"));
        const QImage image = screen.image();
        QVERIFY(image.height() > screen.diagram()->height() + 4 * 16);
        // A margin at the left, and a colour key to the right of the diagram.
        const QRgb ground = screen.palette().window().color().rgb();
        const auto colourIn = [&image](QRect area, QRgb colour) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (image.pixel(x, y) == colour) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(!colourIn(QRect(0, 0, pictureMargin, image.height()), QColor(Qt::black).rgb()));
        QVERIFY(image.pixel(pictureMargin / 2, image.height() / 2) == ground);
        const QRect key(pictureMargin + screen.diagram()->width(), 0,
                        image.width() - pictureMargin - screen.diagram()->width(), image.height());
        for (int phase = 1; phase <= 3; ++phase) {
            QVERIFY2(colourIn(key, QColor::fromRgba(phaseColour(phase)).rgb()),
                     qPrintable(QString::number(phase)));
        }
        test::saveImageIfAsked(image, "fresnel-saved");
    }

    void theShowFlagsOutliveAVisitAndTheChoiceDoesNot() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.chooseEntry(BodyKind::fresnel);
        auto* screen = qobject_cast<Fresnelbody*>(page.currentBody());
        QVERIFY(screen);
        screen->checkBox(3)->toggled();
        page.chooseEntry(BodyKind::data);
        page.chooseEntry(BodyKind::fresnel);
        screen = qobject_cast<Fresnelbody*>(page.currentBody());
        QVERIFY(!FresnelShowFlags::instance().showPhase3);
        QCOMPARE(screen->voltageMode(), std::string("V"));
        QCOMPARE(screen->modeLetter(), std::string());
    }

    // At every side, the frame's right and bottom lines run clear of the labels: the pixels
    // beside them are the ground, never a letter cut by the line.
    void noLabelLiesAcrossTheFrame() {
        Phases history;
        store(history, test::starFrameText);
        FresnelDiagram diagram(history);
        for (int side = FresnelDiagram::smallestSide; side <= 560; side += 7) {
            diagram.setSide(side);
            QImage image(diagram.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            diagram.paintDiagram(painter);
            painter.end();
            for (int along = 1; along < side - 1; ++along) {
                for (int off : {-2, -1, 1, 2}) {
                    QVERIFY2(qGray(image.pixel(side + off, along)) > 200,
                             qPrintable(QString("side %1, right line, %2").arg(side).arg(along)));
                    QVERIFY2(qGray(image.pixel(along, side + off)) > 200,
                             qPrintable(QString("side %1, bottom line, %2").arg(side).arg(along)));
                }
            }
        }
    }

    void theSizeGivenToThePaintDoesNotChangeThePicture() {
        Phases history;
        store(history, test::starFrameText);
        FresnelDiagram diagram(history);
        QImage large(800, 600, QImage::Format_ARGB32);
        large.fill(Qt::white);
        QPainter painter(&large);
        diagram.paintDiagram(painter);
        painter.end();
        QCOMPARE(large.copy(0, 0, 500, 500), picture(diagram));
    }

    // On the screen the labels are laid out once and drawn again each second; the screen shows
    // what a saved picture shows, laid out afresh.
    void theScreenPaintsWhatAPictureShows() {
        Phases history;
        store(history, test::starFrameText);
        FresnelDiagram diagram(history);
        diagram.setSide(500);
        QPalette white = diagram.palette();
        white.setColor(QPalette::Window, Qt::white);
        diagram.setPalette(white);
        for (int second = 0; second < 2; ++second) {
            const QImage shown = diagram.grab()
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32)
                                     .copy(0, 0, 500, 500);
            QCOMPARE(shown, picture(diagram));
        }
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::FresnelScreenTest>(argc, argv);
}

#include "fresnel_screen_test.moc"
