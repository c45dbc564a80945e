// The Data screen: its refresh, its two views and the rows it shows per wiring mode.
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>

#include "acquisition/frame_parser.h"
#include "bodies/data_blocks.h"
#include "bodies/data_body.h"
#include "frames_text.h"
#include "my_home_page.h"
#include "ui_style.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

using test::store;

namespace {

// A reading in delta: lines A, B and C are the phases and T their sum. Voltages and currents are
// in tenths, so line A's 4000 and 52 show as 400.0 V and 5.2 A, and its 20 is shown as "20 °".
const char* const deltaFrameText =
    "A,D,4000,52,20,1150,-300,1140,-310,987,-78,60\n"
    "B,D,4000,48,20,1050,-380,1045,-385,950,-80,60\n"
    "C,D,4000,50,20,1100,-350,1090,-355,970,-79,60\n"
    "T,D,4000,150,20,3300,-1030,3275,-1050,2907,-237,60\n";

// M marks single-phase wiring. Lines B and C are all zeros up to the closing 60, yet the frame is
// complete, so the screen must go by the letter and not by missing lines.
const char* const singlePhaseFrame =
    "A,M,2301,52,15,1,1,1,1,1,1,60\nB,M,0,0,0,0,0,0,0,0,0,60\n"
    "C,M,0,0,0,0,0,0,0,0,0,60\nT,M,2301,52,15,1,1,1,1,1,1,60\n";

// The darkest pixel a column paints: black text paints near 0, greyed text no darker than its
// grey.
int darkestGrey(const QWidget& screen, const QString& block, const char* name) {
    // The block and the column must exist, since both pointers are used at once; callers name ones
    // the current view has.
    auto* cells = screen.findChild<DataDisplay*>(block)->findChild<ColumnData*>(name);
    const QImage image = cells->grab().toImage();
    // Starts at white, so a column that paints nothing gives the grey of its background. The
    // minimum is taken because smoothed letters have many lighter edge pixels, and just their
    // cores reach the text's own colour.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    return darkest;
}

// The texts a column shows, top to bottom. A missing block or column gives an empty list instead
// of a crash: a comparison then fails with both lists printed, and a test can check that a block
// lacks a column.
QStringList column(const QWidget& screen, const QString& block, const char* name) {
    const auto* display = screen.findChild<DataDisplay*>(block);
    if (display == nullptr) {
        return {};
    }
    const auto* cells = display->findChild<ColumnData*>(name);
    return cells ? cells->shownTexts() : QStringList{};
}

}  // namespace

// Each test puts frames into a Phases history with store() and reads the texts back from a
// DataBody made on it. The screen looks at that same history again on each tick, so a later
// store() reaches it either through an explicit tick() or through its own refresh, which the QTRY
// checks wait for. Blocks and columns are found by object name, such as "Phase 1" and "measure",
// which makes those names part of what the tests rely on. Tests about size, visibility or the
// pointer show the window first; the others read the widgets unshown.
class DataScreenTest : public QObject {
    Q_OBJECT

  private slots:
    // Before any reading the screen says what to do, as the others do, in place of tables of
    // start texts; the tables behind it hold those texts until the first reading.
    void anEmptyHistoryShowsNoModeAndSaysWhatToDo() {
        const Phases history;
        DataBody screen(history);
        screen.resize(1024, 544);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // A tick with nothing stored must leave the start texts and the note as they are.
        screen.tick();
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>"));
        QCOMPARE(screen.phaseList()->currentText(), QString("All Phases"));
        QVERIFY(screen.emptyNoteLine()->isVisible());
        QCOMPARE(screen.emptyNoteLine()->text(), QString(notConnectedNote));
        QVERIFY(!screen.findChild<DataDisplay*>("Phase 1")->isVisible());
        // The start texts have no space before the unit, unlike a reading's "230.1 V", so the two
        // cannot be confused in a check.
        QCOMPARE(column(screen, "Phase 1", "measure"), (QStringList{"0V", "0A", "0°"}));
        QCOMPARE(column(screen, "Sum Phases", "average"), (QStringList{"Average on Xs", "0", "0"}));
        // The sum has no voltage, current or angle of its own, so its block has no measure column
        // and column() returns an empty list.
        QVERIFY(column(screen, "Sum Phases", "measure").isEmpty());
        screen.setEmptyNote("Connected to /dev/ttyUSB0: waiting for the first frame");
        QCOMPARE(screen.emptyNoteLine()->text(),
                 QString("Connected to /dev/ttyUSB0: waiting for the first frame"));

        Phases filled;
        DataBody later(filled);
        later.resize(1024, 544);
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        // Stored after the window is on screen, so the tables come into view and get their text
        // size with the first reading, not with the first show.
        store(filled, test::starFrameText);
        later.tick();
        test::settleLayout(later);
        QVERIFY(!later.emptyNoteLine()->isVisible());
        QVERIFY(later.findChild<DataDisplay*>("Phase 1")->isVisible());
        QCOMPARE(column(later, "Phase 1", "measure").first(), QString("230.1 V"));
        // The same bound as for a screen filled from the start at this width: text sized while the
        // tables were still hidden behind the note must not stay too large.
        QVERIFY2(later.tableSizes().textPixels < 14,
                 qPrintable(QString::number(later.tableSizes().textPixels)));
    }

    // The window's Data screen before a connect says what every screen says then.
    void theWindowsDataScreenSaysNotConnected() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.chooseEntry(BodyKind::data);
        // The cast gives a null pointer if the menu entry led to some other screen, and the next
        // line stops the test before it is used.
        auto* screen = qobject_cast<DataBody*>(page.currentBody());
        QVERIFY(screen);
        QCOMPARE(screen->emptyNoteLine()->text(), QString(notConnectedNote));
        QVERIFY(!screen->emptyNoteLine()->isHidden());
    }

    // The values of a reading show as the poll stores it, not at the screen's next second:
    // when the poll is over, the screen shows the newest reading already.
    void aReadingShowsAsThePollStoresIt() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.chooseEntry(BodyKind::data);
        env.connectPort();
        QStringList shownAtPoll;
        // The texts are captured inside the signal, at the very end of the poll. Read after the
        // wait below, they could just as well come from the screen's next tick, and the test would
        // pass without the immediate refresh. Polls that brought no reading are skipped, and the
        // first capture is kept.
        connect(&page, &MyHomePage::polled, &page, [&] {
            if (!page.phases().phase1.empty() && shownAtPoll.isEmpty()) {
                shownAtPoll = column(*page.currentBody(), "Phase 1", "measure");
            }
        });
        // Waiting bytes of the scripted port: the next poll finds them and reads them as it would
        // a device's.
        env.backend.log->incoming = test::starFrameText;
        QTRY_VERIFY_WITH_TIMEOUT(!shownAtPoll.isEmpty(), test::eventTimeoutMs);
        QCOMPARE(shownAtPoll, (QStringList{"230.1 V", "5.2 A", "345 °"}));
    }

    // A single-phase meter sends lines 2 and 3 too, filled with zeros: phases 2 and 3 show as
    // absent, greyed dashes under the rows' own texts, never as measured zeros.
    void singlePhaseWiringShowsPhases2And3Absent_data() {
        QTest::addColumn<QSize>("size");
        // Qt Test runs the test function of the same name once for each row, here three times,
        // under names like "1024x544".
        for (const QSize size : {QSize(1024, 544), QSize(1280, 664), QSize(1920, 1024)}) {
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
        }
    }
    void singlePhaseWiringShowsPhases2And3Absent() {
        QFETCH(QSize, size);
        Phases history;
        store(history, singlePhaseFrame);
        DataBody screen(history);
        screen.resize(size);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        test::settleLayout(screen);
        // The letter M alone gives this mode; the zeros in lines B and C play no part.
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>Monophase"));
        QCOMPARE(column(screen, "Phase 1", "measure"), (QStringList{"230.1 V", "5.2 A", "15 °"}));
        QCOMPARE(column(screen, "Sum Phases", "instant").at(1), QString("1 W"));
        for (const char* phase : {"Phase 2", "Phase 3"}) {
            // phase[6] is the digit of the block's name: "Phase 2" gives '2', so the third legend
            // has to begin with "(I2". An absent phase keeps its own legend and does not borrow
            // that of phase 1.
            QCOMPARE(column(screen, phase, "legend").at(2).left(3), QString("(I") + phase[6]);
            QCOMPARE(column(screen, phase, "measure"), (QStringList{"—", "—", "—"}));
            QCOMPARE(column(screen, phase, "instant"),
                     (QStringList{"Instantaneous", "—", "—", "—", "—"}));
            // The length of the average is a dash too, although the zero lines end in 60 like the
            // others.
            QCOMPARE(column(screen, phase, "average"), (QStringList{"Average on — s", "—", "—"}));
            QCOMPARE(column(screen, phase, "rowTitles").at(1), QString("Active Power"));
            for (const char* part : {"measure", "instant", "average"}) {
                const int darkest = darkestGrey(screen, phase, part);
                // Both ends matter: below 120 the text would be close to black and look measured,
                // and at 200 or more the column would hold next to no visible text. Black text is
                // checked with a limit of 60 further down.
                QVERIFY2(darkest >= 120 && darkest < 200,
                         qPrintable(QString("%1 %2: %3").arg(phase, part).arg(darkest)));
            }
        }
        QVERIFY(darkestGrey(screen, "Phase 1", "measure") < 60);
        QVERIFY(darkestGrey(screen, "Sum Phases", "instant") < 60);
        test::saveScreenshot(screen, QString("data-mono-%1").arg(size.width()), size);

        // Star frames after them: the same labels take numbers, in black again.
        store(history, test::starFrameText);
        // The tick has to undo the absent look entirely, texts and colour alike, on a screen that
        // has already been painted grey.
        screen.tick();
        QCOMPARE(column(screen, "Phase 2", "measure"), (QStringList{"229.8 V", "4.8 A", "340 °"}));
        QVERIFY(darkestGrey(screen, "Phase 2", "measure") < 60);
    }

    // The first paint shows what is known already, not the start texts for a second.
    void recordsShowFromTheFirstPaintOnAndEveryTickRedoesThem() {
        Phases history;
        store(history, test::starFrameText);
        DataBody screen(history);
        // Checked straight after the constructor, with no tick and no wait, so the constructor
        // itself must fill the tables.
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
        // No tick() is called here: the change of wiring has to arrive by the screen's own
        // refresh.
        QTRY_COMPARE_WITH_TIMEOUT(screen.modeLine()->text(), QString("<b>Mode : </b>Delta"),
                                  test::eventTimeoutMs);
        // Delta has five rows where star has three. The frame gives the voltage between phases,
        // 400.0 V, and the current's angle to it, 20°. The phase voltage matches 400.0 / √3 =
        // 230.9 V, and the angle to it matches 20 - 30 = -10, shown within a full turn as 350°.
        QCOMPARE(column(screen, "Phase 1", "measure"),
                 (QStringList{"230.9 V", "5.2 A", "350 °", "20 °", "400.0 V"}));
        QCOMPARE(column(screen, "Phase 3", "legend"),
                 (QStringList{"V", "I", "(I3,V3)", "(I3, U32)", "U32"}));
        // These are hyphens followed by units, for an average with no value yet to show; an absent
        // phase has a long dash without a unit.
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
        // The first label of the column is the voltage cell. Its address is kept to be compared
        // after the tick.
        auto* measure =
            screen.findChild<DataDisplay*>("Phase 1")->findChild<ColumnData*>("measure");
        auto* label = measure->findChild<QLabel*>();
        screen.resize(1280, 664);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Moves the pointer through the window, so that the widgets get the enter and leave events
        // a real mouse causes; the point lies just inside the widget's corner.
        const auto pointerOver = [&screen](QWidget* widget) {
            QTest::mouseMove(screen.windowHandle(), widget->mapTo(&screen, QPoint(5, 5)));
        };
        QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
        pointerOver(label);
        QCOMPARE(label->textInteractionFlags(), Qt::TextSelectableByMouse);
        pointerOver(screen.modeLine());
        QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);

        pointerOver(label);
        // Selects the first three characters, "230" of "230.1 V".
        label->setSelection(0, 3);
        pointerOver(screen.modeLine());
        // The pointer has left, but the cell stays selectable: taking the flag away would drop the
        // selection.
        QCOMPARE(label->textInteractionFlags(), Qt::TextSelectableByMouse);
        std::string next = test::starFrameText;
        // Changes the first 2301 in the frame, phase 1's voltage, to 2299, which shows as 229.9 V.
        next.replace(next.find("2301"), 4, "2299");
        store(history, next);
        QTRY_COMPARE_WITH_TIMEOUT(column(screen, "Phase 1", "measure").first(), QString("229.9 V"),
                                  test::eventTimeoutMs);
        // The same address means the label was given a new text and not replaced by a new label.
        QCOMPARE(screen.findChild<DataDisplay*>("Phase 1")
                     ->findChild<ColumnData*>("measure")
                     ->findChild<QLabel*>(),
                 label);
        // The selection is held by position: characters 0 to 2 were "230" and are now "229".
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
        // The commas are part of the search, so 987 is not matched inside a longer number. Fifteen
        // digits are far wider than the "987 W.h" the column was first laid out for.
        next.replace(next.find(",987,"), 5, ",123456789012345,");
        store(history, next);
        QTRY_COMPARE_WITH_TIMEOUT(column(screen, "Phase 1", "instant").at(3),
                                  QString("123456789012345 W.h"), test::eventTimeoutMs);
        for (const auto* label : screen.findChild<DataDisplay*>("Phase 1")
                                     ->findChild<ColumnData*>("instant")
                                     ->findChildren<QLabel*>()) {
            // A label does not shorten its text() when it cuts what it paints, so the width of the
            // text is measured against the room the label has.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                         label->contentsRect().width(),
                     qPrintable(label->text()));
        }
    }

    void valuesThatAreNotLiveAreGreyed() {
        Phases history;
        store(history, test::starFrameText);
        DataBody screen(history);
        // Looks the label up on each call, because a choice of phase builds the tables anew and a
        // kept pointer would then refer to a deleted label.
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
        // The tables built while stale must turn black again as well, not just those that were
        // there when the grey was set.
        screen.showStale(false);
        QCOMPARE(valueColour(), QColor(Qt::black));
    }

    void aSingleBlockFollowsTheChoiceAtOnce() {
        Phases history;
        store(history, test::starFrameText);
        DataBody screen(history);
        // The signal is sent without moving the box's current entry, so the view follows the index
        // it carries. The checks come with no wait: the new tables are built and filled within the
        // signal.
        emit screen.phaseList()->activated(3);  // "Phase 3"
        QCOMPARE(screen.findChildren<TitleDataBlock*>().size(), 0);
        QCOMPARE(column(screen, "Phase 3", "legend"), (QStringList{"V", "I", "(I3,V3)"}));
        QCOMPARE(column(screen, "Phase 3", "measure"), (QStringList{"230.5 V", "5.0 A", "342 °"}));
        QCOMPARE(screen.modeLine()->text(), QString("<b>Mode : </b>Star"));
        test::saveScreenshot(screen, "data-single");

        emit screen.phaseList()->activated(4);  // "Sum Phases"
        const auto* sum = screen.findChild<DataDisplay*>("Sum Phases");
        QVERIFY(sum);
        // One column more would mean the sum was given a phase's measure or legend column, which
        // it has no values for.
        QCOMPARE(sum->findChildren<ColumnData*>().size(), 3);
    }

    // The index in the legends comes with a reading. Until there is one, Phase 2 shows the
    // starting "(I1,V1)", and the first frame turns it into "(I2,V2)" without another choice.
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
        // Three frames at three sizes make nine rows, named like "delta 1280x664". Delta needs the
        // most height, with five measure rows, and single-phase brings the dashes of the absent
        // phases.
        for (const auto& [name, frame] :
             {std::pair{"star", test::starFrameText}, std::pair{"delta", deltaFrameText},
              std::pair{"single-phase", singlePhaseFrame}}) {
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
        // Bars and positions are read only after the layout has come to rest, as the text size
        // depends on the room and the tables' size on the text.
        test::settleLayout(screen);
        const auto* scroll = screen.findChild<QScrollArea*>();
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        const QRect room = scroll->viewport()->rect();
        for (const auto* label : scroll->widget()->findChildren<QLabel*>()) {
            // Moved into the viewport's coordinates, so that a label pushed past the edge is
            // caught even if no scroll bar appeared.
            const QRect shown(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
            QVERIFY2(room.contains(shown), qPrintable(label->text()));
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                         label->contentsRect().width(),
                     qPrintable(label->text()));
        }
        const int text = screen.tableSizes().textPixels;
        // Each of the two checks applies to one end: at 1920 the text must have reached its
        // largest size, and at 1024 it must be below 14 pixels. At 1280 both pass by their first
        // half, and only the fit is tested.
        QVERIFY2(size.width() < 1920 || text == TableSizes::largestText,
                 qPrintable(QString::number(text)));
        QVERIFY2(size.width() > 1024 || text < 14, qPrintable(QString::number(text)));
    }

    // The number of rows follows the wiring letter: three here and in star, five in delta. The
    // screen is never shown or sized, so this holds apart from any layout.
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
