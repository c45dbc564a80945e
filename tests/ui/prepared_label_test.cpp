// A text laid out once must paint what the toolkit paints for the same text in the same
// rectangle, pixel for pixel: the Data cells, the Fresnel legend and the status draw this way.
#include <QtTest>

#include "elided_label.h"
#include "prepared_label.h"
#include "ui_style.h"

namespace kelvaro::ui {

namespace {

struct Case {
    const char* name;
    QString text;
    Qt::Alignment alignment;
    int pixels;
    bool bold;
    bool underline;
};

QImage painted(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

template <typename Label>
void dress(Label& label, const Case& c) {
    QFont font = label.font();
    font.setPixelSize(c.pixels);
    font.setBold(c.bold);
    font.setUnderline(c.underline);
    label.setFont(font);
    label.setAutoFillBackground(true);
    label.setFixedSize(180, 28);
}

// What a widget was asked to paint.
class PaintedRegions : public QObject {
  public:
    explicit PaintedRegions(QWidget& widget) { widget.installEventFilter(this); }
    QRegion painted;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

}  // namespace

class PreparedLabelTest : public QObject {
    Q_OBJECT
  private slots:
    void paintsAsALabel_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
            QTest::newRow(cases[i].name) << i;
        }
    }
    void paintsAsALabel() {
        QFETCH(int, index);
        const Case& c = cases[index];
        QLabel label(c.text);
        label.setTextFormat(Qt::PlainText);
        label.setAlignment(c.alignment);
        label.setContentsMargins(3, 0, 3, 0);
        dress(label, c);
        PreparedLabel prepared(c.text);
        prepared.setAlignment(c.alignment);
        prepared.setContentsMargins(3, 0, 3, 0);
        dress(prepared, c);
        QCOMPARE(prepared.textWidth(), label.fontMetrics().horizontalAdvance(c.text));
        QCOMPARE(painted(prepared), painted(label));
        // A new text of the same label, as every second brings.
        label.setText(c.text + "1");
        prepared.setText(c.text + "1");
        QCOMPARE(painted(prepared), painted(label));
    }

    // The status paints its text as the toolkit would in its room, right-aligned.
    void theStatusPaintsAsTheToolkitDoes() {
        const QString text = "Connected to /dev/ttyUSB0 · last frame 14:05:03";
        ElidedLabel status(ElidedLabel::Width::ofRoom);
        status.setAlignment(Qt::AlignRight);
        status.setFixedSize(420, 24);
        status.showText(text, {});
        QLabel label(text);
        label.setTextFormat(Qt::PlainText);
        label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label.setAutoFillBackground(true);
        label.setFixedSize(420, 24);
        QCOMPARE(painted(status), painted(label));
    }

    // A new second repaints its figures only, and the window then shows what a whole repaint
    // would: nothing of the second before stays.
    void aNewSecondRepaintsItsFiguresOnly() {
        QWidget window;
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.setFixedSize(440, 40);
        ElidedLabel status(ElidedLabel::Width::ofRoom, &window);
        status.setAlignment(Qt::AlignRight);
        status.setGeometry(10, 8, 420, 24);
        PaintedRegions regions(status);
        const QString start = "Connected to /dev/ttyUSB0 · last frame ";
        status.showText(start + "14:05:03", {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char* time : {"14:05:04", "14:05:10", "14:06:00", "14:06:00 · 2 malformed",
                                 "9:00:00", "14:05:04"}) {
            regions.painted = QRegion();
            status.showText(start + QString::fromUtf8(time), {});
            QTRY_VERIFY(!regions.painted.isEmpty());
            const QImage shown = window.screen()
                                     ->grabWindow(window.winId(), status.x(), status.y(),
                                                  status.width(), status.height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            if (QString(time) == "14:05:10") {
                QVERIFY2(regions.painted.boundingRect().width() < status.width() / 8,
                         qPrintable(QString::number(regions.painted.boundingRect().width())));
            }
            QCOMPARE(shown, painted(status));
        }
    }

  private:
    inline static const Case cases[] = {
        {"value", "230.8 V", Qt::AlignLeft | Qt::AlignVCenter, 14, false, false},
        {"bold legend", "(I1, U12)", Qt::AlignLeft | Qt::AlignVCenter, 14, true, false},
        {"underlined", "Phase 1", Qt::AlignLeft | Qt::AlignVCenter, 18, true, true},
        {"negative", "-1250 Var", Qt::AlignRight | Qt::AlignVCenter, 11, false, false},
        {"angle", "φ1 = 120.0° · U1", Qt::AlignHCenter | Qt::AlignVCenter, 20, false, false},
        {"trailing space", "12 kWh ", Qt::AlignRight | Qt::AlignVCenter, 14, false, false},
        {"too wide", "a text far wider than the room the label has", Qt::AlignLeft, 14, false,
         false},
        {"tab, drawn by the toolkit", "U\t230", Qt::AlignLeft | Qt::AlignVCenter, 14, false, false},
    };
};

}  // namespace kelvaro::ui

// With the window's own font and style, in which its labels are painted.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    kelvaro::ui::PreparedLabelTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "prepared_label_test.moc"
