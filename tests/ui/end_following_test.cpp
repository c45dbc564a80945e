// The rule of following a view's end: what starts it, what stops it, and the moves it makes.
#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "bodies/end_following.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

namespace {

constexpr int motionMs = 200;

// A view of lines, a hundred more than it shows, at its top.
struct LinesFixture {
    QPlainTextEdit view;
    EndFollowing following{view, motionMs};
    QScrollBar& bar = *view.verticalScrollBar();

    LinesFixture() {
        view.setLineWrapMode(QPlainTextEdit::NoWrap);
        addLines(120);
        view.resize(400, 200);
        view.show();
    }
    void addLines(int count) {
        following.ownMove([&] {
            for (int i = 0; i < count; ++i) {
                view.appendPlainText("line");
            }
        });
    }
    LineMotion& motion() { return *following.findChild<LineMotion*>(); }
};

}  // namespace

class EndFollowingTest : public QObject {
    Q_OBJECT

  private slots:
    // Laid out anew, a following view stands at its end; new lines are reached by the motion,
    // and neither move counts as the user's.
    void theViewsOwnMovesKeepItFollowing() {
        LinesFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        f.following.jumpToEnd();
        QCOMPARE(f.bar.value(), f.bar.maximum());
        f.following.ownMove([&f] { f.bar.setValue(f.bar.maximum() - 10); });
        QVERIFY(f.following.following());
        f.following.followEnd();
        QVERIFY(f.motion().running());
        f.motion().setCurrentTime(motionMs);
        QCOMPARE(f.bar.value(), f.bar.maximum());
        QVERIFY(f.following.following());
        f.following.followEnd();  // at the end already: nothing moves
        QVERIFY(!f.motion().running());
    }

    // The bar shows the motion as it goes, its handle in place at every step. Held back until
    // the motion's end, the bar let the range change that came with the new lines paint the
    // empty track over it: the handle vanished for the length of the motion, every second.
    void theBarShowsEachStepOfTheMotion() {
        LinesFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        f.following.jumpToEnd();
        const auto painted = [&f] {
            QApplication::processEvents();
            const QPoint at = f.bar.mapTo(&f.view, QPoint(0, 0));
            return f.view.screen()
                ->grabWindow(f.view.winId(), at.x(), at.y(), f.bar.width(), f.bar.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const auto asTheBarIs = [&f] {
            return f.bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        // The range grows, as with a second's lines, and the motion starts before any paint.
        f.following.ownMove([&f] { f.bar.setMaximum(f.bar.maximum() + 40); });
        f.following.followEnd();
        QVERIFY(f.motion().running());
        QCOMPARE(painted(), asTheBarIs());
        f.motion().setCurrentTime(motionMs / 2);
        QVERIFY(f.bar.value() > 0 && f.bar.value() < f.bar.maximum());
        QCOMPARE(painted(), asTheBarIs());
        f.motion().setCurrentTime(motionMs);
        QCOMPARE(f.bar.value(), f.bar.maximum());
        QCOMPARE(painted(), asTheBarIs());
    }

    // A user's move away stops the following, one back to the very end resumes it; "follow"
    // brings it back from anywhere.
    void aUsersMoveDecidesAndFollowBringsItBack() {
        LinesFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        f.following.jumpToEnd();
        QSignalSpy changes(&f.following, &EndFollowing::followingChanged);
        f.bar.triggerAction(QAbstractSlider::SliderPageStepSub);
        QTRY_VERIFY_WITH_TIMEOUT(!f.following.following(), test::eventTimeoutMs);
        QCOMPARE(changes.size(), 1);
        f.addLines(10);
        f.following.followEnd();
        QVERIFY(!f.motion().running());  // not following: the view stays where the user left it
        f.following.jumpToEnd();
        QVERIFY(f.bar.value() < f.bar.maximum());
        f.bar.triggerAction(QAbstractSlider::SliderToMaximum);
        QTRY_VERIFY_WITH_TIMEOUT(f.following.following(), test::eventTimeoutMs);

        f.bar.triggerAction(QAbstractSlider::SliderToMinimum);
        QTRY_VERIFY_WITH_TIMEOUT(!f.following.following(), test::eventTimeoutMs);
        f.following.follow();
        QVERIFY(f.following.following());
        QVERIFY(f.motion().running());
    }

    // A key or the wheel during the motion stops it where it is, and the following with it.
    void aKeyDuringTheMotionStopsIt() {
        LinesFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        f.following.followEnd();
        QVERIFY(f.motion().running());
        f.motion().setCurrentTime(motionMs / 2);
        QTest::keyClick(&f.view, Qt::Key_Up);
        QVERIFY(!f.motion().running());
        QTRY_VERIFY_WITH_TIMEOUT(!f.following.following(), test::eventTimeoutMs);
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::EndFollowingTest>(argc, argv);
}

#include "end_following_test.moc"
