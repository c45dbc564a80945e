// The trace's scroll bars paint their two rectangles themselves: they must paint what the style
// paints for the same sheet, at any position, with nothing to scroll, and with the handle held.
#include <QtTest>

#include <QAbstractScrollArea>

#include "flat_scroll_bar.h"

namespace kelvaro::ui {

namespace {

// Counts the paints a widget is sent.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

struct Position {
    const char* name;
    Qt::Orientation orientation;
    int maximum;
    int value;
    QSize size = {};  // 300 px long unless given
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool inverted = false;
};

template <typename Bar>
QImage painted(Bar& bar, const Position& p) {
    bar.setLayoutDirection(p.direction);
    bar.setInvertedAppearance(p.inverted);
    bar.setRange(0, p.maximum);
    bar.setPageStep(40);
    bar.setValue(p.value);
    const QSize along = p.orientation == Qt::Vertical ? QSize(12, 300) : QSize(300, 12);
    bar.resize(p.size.isValid() ? p.size : along);
    return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A bar shown as a window of its own, at 12 x 300 px, with nothing painted since.
bool shownAlone(QScrollBar& bar, int maximum) {
    bar.setRange(0, maximum);
    bar.setPageStep(40);
    bar.resize(12, 300);
    bar.setAttribute(Qt::WA_ShowWithoutActivating);
    bar.show();
    return QTest::qWaitForWindowExposed(&bar);
}

// What the window shows of a widget: its real pixels, read back from the screen.
QImage onScreen(QWidget& widget) {
    return widget.screen()
        ->grabWindow(widget.winId(), 0, 0, widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class FlatScrollBarTest : public QObject {
    Q_OBJECT
  private slots:
    void paintsWhatTheStylePaints_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(std::size(positions)); ++i) {
            QTest::newRow(positions[i].name) << i;
        }
    }
    void paintsWhatTheStylePaints() {
        QFETCH(int, index);
        const Position& p = positions[index];
        FlatScrollBar flat(p.orientation);
        QScrollBar styled(p.orientation);
        styled.setStyleSheet(FlatScrollBar::styleSheet());
        QCOMPARE(painted(flat, p), painted(styled, p));
    }

    // Pressed, or only under the pointer, the handle darkens as the sheet says.
    void aHeldHandleDarkens_data() {
        QTest::addColumn<bool>("pressed");
        QTest::newRow("pressed") << true;
        QTest::newRow("hovered") << false;
    }
    void aHeldHandleDarkens() {
        QFETCH(bool, pressed);
        const Position p{"held", Qt::Vertical, 1000, 0};
        FlatScrollBar flat(p.orientation);
        QScrollBar styled(p.orientation);
        styled.setStyleSheet(FlatScrollBar::styleSheet());
        QList<QImage> images;
        for (QScrollBar* bar :
             {static_cast<QScrollBar*>(&styled), static_cast<QScrollBar*>(&flat)}) {
            painted(*bar, p);
            bar->setAttribute(Qt::WA_ShowWithoutActivating);
            bar->show();
            QVERIFY(QTest::qWaitForWindowExposed(bar));
            const QPoint onHandle(6, 10);
            QTest::mouseMove(bar, onHandle);
            if (pressed) {
                QTest::mousePress(bar, Qt::LeftButton, {}, onHandle);
            }
            QCoreApplication::processEvents();
            images << bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (pressed) {
                QTest::mouseRelease(bar, Qt::LeftButton, {}, onHandle);
            }
            QTest::mouseMove(bar, QPoint(6, 200));  // off the handle, for the next bar
            bar->hide();
        }
        QCOMPARE(images[1].pixelColor(6, 10), FlatScrollBar::handleHeld);
        QCOMPARE(images[0], images[1]);
    }

    // A bar moving every second repaints itself alone: were it not opaque once shown, the
    // toolkit would paint the view's frame behind it at every move.
    void aMoveRepaintsTheBarAlone() {
        QAbstractScrollArea area;
        area.setVerticalScrollBar(new FlatScrollBar(Qt::Vertical));
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.verticalScrollBar()->setRange(0, 1000);
        area.resize(300, 200);
        area.setAttribute(Qt::WA_ShowWithoutActivating);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        PaintCounter frame;
        PaintCounter bar;
        area.installEventFilter(&frame);
        area.verticalScrollBar()->installEventFilter(&bar);
        for (int value : {10, 500, 1000}) {
            area.verticalScrollBar()->setValue(value);
            QCoreApplication::processEvents();  // the repaint the move asked for
        }
        QCOMPARE(bar.paints, 3);
        QCOMPARE(frame.paints, 0);
    }

    // In a long trace the handle moves by less than a pixel a line: the bar repaints only at
    // the lines that move it, and what the window shows is at every line what a fresh bar
    // paints at that value.
    void aHandleThatStaysWhereItIsRepaintsNothing() {
        FlatScrollBar bar(Qt::Vertical);
        QVERIFY(shownAlone(bar, 2000));
        PaintCounter paints;
        bar.installEventFilter(&paints);
        constexpr int lines = 200;  // the handle moves 28 px on the way
        for (int line = 1; line <= lines; ++line) {
            bar.setValue(line);
            QCoreApplication::processEvents();
            FlatScrollBar fresh(Qt::Vertical);
            QCOMPARE(onScreen(bar), painted(fresh, {"moved", Qt::Vertical, 2000, line}));
        }
        QVERIFY2(paints.paints > 0 && paints.paints < lines / 4,
                 qPrintable(QString::number(paints.paints)));
    }

    // A bar resized between a move and its paint paints the handle where the new size puts it.
    void aResizeAfterAMovePlacesTheHandleAnew() {
        FlatScrollBar bar(Qt::Vertical);
        QVERIFY(shownAlone(bar, 1000));
        bar.setValue(500);
        bar.resize(12, 150);
        QCoreApplication::processEvents();
        QScrollBar styled(Qt::Vertical);
        styled.setStyleSheet(FlatScrollBar::styleSheet());
        QCOMPARE(onScreen(bar), painted(styled, {"resized", Qt::Vertical, 1000, 500, {12, 150}}));
    }

  private:
    inline static const Position positions[] = {
        {"top", Qt::Vertical, 1000, 0},
        {"middle", Qt::Vertical, 1000, 517},
        {"end", Qt::Vertical, 1000, 1000},
        {"long trace, small handle", Qt::Vertical, 2000000, 1500000},
        {"nothing to scroll", Qt::Vertical, 0, 0},
        {"horizontal", Qt::Horizontal, 90, 45},
        // 40 * 300 / (460 + 40) is the shortest handle, 24 px; one line more is shorter.
        {"shortest handle", Qt::Vertical, 460, 231},
        {"shorter than the shortest", Qt::Vertical, 461, 231},
        {"a page longer than the bar", Qt::Vertical, 3, 1, {12, 20}},
        {"horizontal, right to left", Qt::Horizontal, 90, 30, {}, Qt::RightToLeft},
        {"inverted", Qt::Vertical, 1000, 300, {}, Qt::LeftToRight, true},
    };
};

}  // namespace kelvaro::ui

QTEST_MAIN(kelvaro::ui::FlatScrollBarTest)
#include "flat_scroll_bar_test.moc"
