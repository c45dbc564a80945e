// What a new second costs the window once a screen is in its steady state: a screen shown for
// hours lays nothing out again and repaints in one pass, since every layout and every paint is
// paid each second. Counted in events, never timed.
#include <QtTest>

#include <functional>
#include <memory>
#include <string>

#include "app_bar.h"
#include "bodies/data_body.h"
#include "bodies/fresnel_body.h"
#include "bodies/graph_body.h"
#include "elided_label.h"
#include "frames_text.h"

namespace kelvaro::ui {

namespace {

// A star frame whose first line carries this voltage in tenths.
std::string starFrameWithVoltage(int tenths) {
    std::string frame = test::starFrameText;
    frame.replace(frame.find("2301"), 4, std::to_string(tenths));
    return frame;
}

// The layouts asked for anywhere, and the passes that paint the window.
class EventTally : public QObject {
  public:
    explicit EventTally(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~EventTally() override { qApp->removeEventFilter(this); }

    QStringList layouts;
    int paintPasses = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            layouts << watched->metaObject()->className();
        } else if (event->type() == QEvent::UpdateRequest && watched == &window_) {
            ++paintPasses;
        }
        return false;
    }

  private:
    QWidget& window_;
};

// Until nothing is left to do: a layout may post another, a paint may follow.
void settle() {
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents();
    }
}

}  // namespace

class SteadySecondTest : public QObject {
    Q_OBJECT
  private slots:
    // A full history of readings that stay within their bounds: the values of the new second
    // are drawn, and that is all that happens.
    void aNewSecondLaysNothingOutAndPaintsOnce_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("Data") << static_cast<int>(BodyKind::data);
        QTest::newRow("Graphs") << static_cast<int>(BodyKind::graphs);
        QTest::newRow("Fresnel") << static_cast<int>(BodyKind::fresnel);
    }
    void aNewSecondLaysNothingOutAndPaintsOnce() {
        QFETCH(int, kind);
        Phases history;
        for (int second = 0; second < 25; ++second) {
            test::store(history, starFrameWithVoltage(second % 2 == 0 ? 2290 : 2310));
        }
        std::unique_ptr<Body> screen;
        if (kind == static_cast<int>(BodyKind::data)) {
            screen = std::make_unique<DataBody>(history);
        } else if (kind == static_cast<int>(BodyKind::graphs)) {
            screen = std::make_unique<Graphbody>(history);
        } else {
            screen = std::make_unique<Fresnelbody>(history);
        }
        screen->resize(1280, 664);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        settle();
        test::store(history, starFrameWithVoltage(2290));  // a first second, as it settles
        screen->tick();
        settle();
        const QImage before = screen->grab().toImage();
        settle();  // what the grab asked for

        EventTally tally(*screen);
        test::store(history, starFrameWithVoltage(2300));
        screen->tick();
        settle();
        QVERIFY2(tally.layouts.isEmpty(), qPrintable(tally.layouts.join(", ")));
        QCOMPARE(tally.paintPasses, 1);
        QVERIFY(screen->grab().toImage() != before);  // the new second is on the screen
    }

    // The status says something new every second; the bar keeps its size, and so does the
    // window's layout.
    void aNewStatusLaysNothingOut() {
        AppBar bar("Kelvaro Tool");
        bar.resize(1024, 56);
        bar.showStatus("Connected to /dev/ttyUSB0 · last frame 14:03:07", {});
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        settle();
        EventTally tally(bar);
        bar.showStatus("Connected to /dev/ttyUSB0 · last frame 14:03:08 · recording 2 frames", {});
        settle();
        QCOMPARE(tally.layouts, QStringList());
        QCOMPARE(tally.paintPasses, 1);
        QCOMPARE(bar.statusLine()->text(),
                 QString("Connected to /dev/ttyUSB0 · last frame 14:03:08 · recording 2 frames"));
    }
};

}  // namespace kelvaro::ui

QTEST_MAIN(kelvaro::ui::SteadySecondTest)
#include "steady_second_test.moc"
