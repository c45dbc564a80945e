// The Data screen: its refresh, its two views and the rows it shows per wiring mode.
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "acquisition/frame_parser.h"
#include "bodies/data_blocks.h"
#include "bodies/data_body.h"
#include "frames_text.h"
#include "ui_style.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

using test::store;

namespace {

const char* const deltaFrameText =
    "A,D,4000,52,20,1150,-300,1140,-310,987,-78,60\n"
    "B,D,4000,48,20,1050,-380,1045,-385,950,-80,60\n"
    "C,D,4000,50,20,1100,-350,1090,-355,970,-79,60\n"
    "T,D,4000,150,20,3300,-1030,3275,-1050,2907,-237,60\n";

QStringList column(const QWidget& screen, const QString& block, const char* name) {
    const auto* display = screen.findChild<DataDisplay*>(block);
    if (display == nullptr) {
        return {};
    }
    const auto* cells = display->findChild<ColumnData*>(name);
    return cells ? cells->shownTexts() : QStringList{};
}

}  // namespace

class DataScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void anEmptyHistoryShowsNoModeAndTheStartTexts() {
        const Phases history;
        DataBody screen(history);
        screen.tick();
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>"));
        QCOMPARE(screen.phaseList()->currentText(), QString("All Phases"));
        QCOMPARE(column(screen, "Phase 1", "measure"), (QStringList{"0V", "0A", "0°"}));
        QCOMPARE(column(screen, "Sum Phases", "average"), (QStringList{"Average on Xs", "0", "0"}));
        QVERIFY(column(screen, "Sum Phases", "measure").isEmpty());
    }

    // The first paint shows what is known already, not the start texts for a second.
    void recordsShowFromTheFirstPaintOnAndEveryTickRedoesThem() {
        Phases history;
        store(history, test::starFrameText);
        DataBody screen(history);
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>Star"));
        QCOMPARE(column(screen, "Phase 1", "measure"), (QStringList{"230.1 V", "5.2 A", "345 °"}));
        QCOMPARE(column(screen, "Phase 1", "legend"), (QStringList{"V", "I", "(I1,V1)"}));
        QCOMPARE(column(screen, "Phase 2", "instant"),
                 (QStringList{"Instantaneous", "1050 W", "-380 Var", "950 W.h", "-80 Var.h"}));
        QCOMPARE(column(screen, "Sum Phases", "rowTitles"),
                 (QStringList{"", "Active Power", "ReActive Power", "Active Energy",
                              "ReActive Energy"}));
        test::saveScreenshot(screen, "data-star");

        store(history, deltaFrameText);
        QTRY_COMPARE_WITH_TIMEOUT(screen.modeLine()->text(), QString("<b>Mode : </b>Delta"),
                                  test::eventTimeoutMs);
        QCOMPARE(column(screen, "Phase 1", "measure"),
                 (QStringList{"230.9 V", "5.2 A", "350 °", "20 °", "400.0 V"}));
        QCOMPARE(column(screen, "Phase 3", "legend"),
                 (QStringList{"V", "I", "(I3,V3)", "(I3, U32)", "U32"}));
        QCOMPARE(column(screen, "Phase 2", "average"),
                 (QStringList{"Average on - s", "- W", "- Var"}));
        QCOMPARE(column(screen, "Sum Phases", "instant").at(1), QString("3300 W"));
        test::saveScreenshot(screen, "data-delta");
    }

    // A tick in the same wiring sets the new texts into the same labels: a selection made by
    // the user survives it, and nothing is laid out anew for nothing. The cells can be selected
    // while the pointer is over their column, and stay so while they hold a selection.
    void aTickKeepsTheLabelsAndTheSelection() {
        Phases history;
        store(history, test::starFrameText);
        DataBody screen(history);
        QTRY_COMPARE_WITH_TIMEOUT(column(screen, "Phase 1", "measure").first(), QString("230.1 V"),
                                  test::eventTimeoutMs);
        auto* measure =
            screen.findChild<DataDisplay*>("Phase 1")->findChild<ColumnData*>("measure");
        auto* label = measure->findChild<QLabel*>();
        screen.resize(1280, 664);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const auto pointerOver = [&screen](QWidget* widget) {
            QTest::mouseMove(screen.windowHandle(), widget->mapTo(&screen, QPoint(5, 5)));
        };
        QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
        pointerOver(label);
        QCOMPARE(label->textInteractionFlags(), Qt::TextSelectableByMouse);
        pointerOver(screen.modeLine());
        QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);

        pointerOver(label);
        label->setSelection(0, 3);
        pointerOver(screen.modeLine());
        QCOMPARE(label->textInteractionFlags(), Qt::TextSelectableByMouse);
        std::string next = test::starFrameText;
        next.replace(next.find("2301"), 4, "2299");
        store(history, next);
        QTRY_COMPARE_WITH_TIMEOUT(column(screen, "Phase 1", "measure").first(), QString("229.9 V"),
                                  test::eventTimeoutMs);
        QCOMPARE(screen.findChild<DataDisplay*>("Phase 1")
                     ->findChild<ColumnData*>("measure")
                     ->findChild<QLabel*>(),
                 label);
        QCOMPARE(label->selectedText(), QString("229"));
    }

    // The cells keep their width while values change, but a longer value widens its column:
    // a digit cut off would be a wrong value shown as a right one.
    void aLongerValueWidensItsColumnAndIsNeverCut() {
        Phases history;
        store(history, test::starFrameText);
        DataBody screen(history);
        QTRY_COMPARE_WITH_TIMEOUT(column(screen, "Phase 1", "instant").at(3), QString("987 W.h"),
                                  test::eventTimeoutMs);
        std::string next = test::starFrameText;
        next.replace(next.find(",987,"), 5, ",123456789012345,");
        store(history, next);
        QTRY_COMPARE_WITH_TIMEOUT(column(screen, "Phase 1", "instant").at(3),
                                  QString("123456789012345 W.h"), test::eventTimeoutMs);
        for (const auto* label : screen.findChild<DataDisplay*>("Phase 1")
                                     ->findChild<ColumnData*>("instant")
                                     ->findChildren<QLabel*>()) {
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                         label->contentsRect().width(),
                     qPrintable(label->text()));
        }
    }

    void valuesThatAreNotLiveAreGreyed() {
        Phases history;
        store(history, test::starFrameText);
        DataBody screen(history);
        const auto valueColour = [&] {
            return screen.findChild<DataDisplay*>("Phase 1")
                ->findChild<ColumnData*>("measure")
                ->findChild<QLabel*>()
                ->palette()
                .color(QPalette::WindowText);
        };
        QCOMPARE(valueColour(), QColor(Qt::black));
        screen.showStale(true);
        QCOMPARE(valueColour(), staleColor);
        emit screen.phaseList()->activated(1);  // the tables built anew stay grey
        QCOMPARE(valueColour(), staleColor);
        screen.showStale(false);
        QCOMPARE(valueColour(), QColor(Qt::black));
    }

    void aSingleBlockFollowsTheChoiceAtOnce() {
        Phases history;
        store(history, test::starFrameText);
        DataBody screen(history);
        emit screen.phaseList()->activated(3);  // "Phase 3"
        QCOMPARE(screen.findChildren<TitleDataBlock*>().size(), 0);
        QCOMPARE(column(screen, "Phase 3", "legend"), (QStringList{"V", "I", "(I3,V3)"}));
        QCOMPARE(column(screen, "Phase 3", "measure"), (QStringList{"230.5 V", "5.0 A", "342 °"}));
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>Star"));
        test::saveScreenshot(screen, "data-single");

        emit screen.phaseList()->activated(4);  // "Sum Phases"
        const auto* sum = screen.findChild<DataDisplay*>("Sum Phases");
        QVERIFY(sum);
        QCOMPARE(sum->findChildren<ColumnData*>().size(), 3);
    }

    void withAnEmptyHistoryAChoiceKeepsTheLegendsItHad() {
        Phases history;
        DataBody screen(history);
        emit screen.phaseList()->activated(2);  // "Phase 2"
        QCOMPARE(column(screen, "Phase 2", "legend"), (QStringList{"V", "I", "(I1,V1)"}));
        store(history, test::starFrameText);
        QTRY_COMPARE_WITH_TIMEOUT(column(screen, "Phase 2", "legend"),
                                  (QStringList{"V", "I", "(I2,V2)"}), test::eventTimeoutMs);
    }

    // The screen under the app bar at 1024 × 600, 1280 × 720 and 1920 × 1080: the tables fill
    // the room with no scroll bar and no text cut, and a larger window shows larger text.
    void theTablesFitTheRoomAtEverySize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("frame");
        for (const auto& [name, frame] :
             {std::pair{"star", test::starFrameText}, std::pair{"delta", deltaFrameText}}) {
            for (const QSize size : {QSize(1024, 544), QSize(1280, 664), QSize(1920, 1024)}) {
                QTest::addRow("%s %dx%d", name, size.width(), size.height())
                    << size << QString(frame);
            }
        }
    }
    void theTablesFitTheRoomAtEverySize() {
        QFETCH(QSize, size);
        QFETCH(QString, frame);
        Phases history;
        store(history, frame.toStdString());
        DataBody screen(history);
        screen.resize(size);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        test::settleLayout(screen);
        const auto* scroll = screen.findChild<QScrollArea*>();
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        const QRect room = scroll->viewport()->rect();
        for (const auto* label : scroll->widget()->findChildren<QLabel*>()) {
            const QRect shown(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
            QVERIFY2(room.contains(shown), qPrintable(label->text()));
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                         label->contentsRect().width(),
                     qPrintable(label->text()));
        }
        const int text = screen.tableSizes().textPixels;
        QVERIFY2(size.width() < 1920 || text == TableSizes::largestText,
                 qPrintable(QString::number(text)));
        QVERIFY2(size.width() > 1024 || text < 14, qPrintable(QString::number(text)));
    }

    void aMonophaseLetterShowsThreeMeasureRows() {
        Phases history;
        store(history,
              "A,M,2301,52,15,1,1,1,1,1,1,60\nB,M,0,0,0,0,0,0,0,0,0,60\n"
              "C,M,0,0,0,0,0,0,0,0,0,60\nT,M,2301,52,15,1,1,1,1,1,1,60\n");
        DataBody screen(history);
        QTRY_COMPARE_WITH_TIMEOUT(screen.modeLine()->text(), QString("<b>Mode : </b>Monophase"),
                                  test::eventTimeoutMs);
        QCOMPARE(column(screen, "Phase 1", "measure").size(), 3);
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::DataScreenTest>(argc, argv);
}

#include "data_screen_test.moc"
