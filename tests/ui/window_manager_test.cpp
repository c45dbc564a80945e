// The window under a real window manager (Debian's openbox, on an Xvfb screen of the size that
// KELVARO_WM_SCREEN names): its frame, title bar included, is on the screen, and so is the round
// save button at the bottom of the Debug screen, painted there.
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <iostream>
#include <optional>
#include <string>

#include "bodies/trace_screen.h"
#include "child_process.h"
#include "my_home_page.h"
#include "ui_style.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

namespace {

QSize screenSize() {
    const QStringList sides = qEnvironmentVariable("KELVARO_WM_SCREEN", "1024x600").split('x');
    return {sides.value(0).toInt(), sides.value(1).toInt()};
}

QMargins frameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

}  // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

  private slots:
    void theFrameAndTheSaveButtonAreOnTheScreen() {
        test::UiTestEnvironment env;
        MyHomePage page(env.environment);
        page.fitToScreen();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, test::eventTimeoutMs));
        page.chooseEntry(BodyKind::debug);
        // openbox frames the window once it is mapped: a title bar above it.
        QTRY_VERIFY_WITH_TIMEOUT(frameOf(page).top() > 0, test::eventTimeoutMs);
        QScreen& screen = *page.screen();
        const QRect available = screen.availableGeometry();
        QCOMPARE(screen.geometry().size(), screenSize());
        QTRY_VERIFY2_WITH_TIMEOUT(available.contains(page.frameGeometry()),
                                  qPrintable(QString("frame %1,%2 %3x%4 on %5x%6")
                                                 .arg(page.frameGeometry().x())
                                                 .arg(page.frameGeometry().y())
                                                 .arg(page.frameGeometry().width())
                                                 .arg(page.frameGeometry().height())
                                                 .arg(available.width())
                                                 .arg(available.height())),
                                  test::eventTimeoutMs);
        QCOMPARE(page.windowFit().margins(), frameOf(page));
        // As large as wanted where the screen holds it, otherwise all the screen holds.
        const QSize room = available.size().shrunkBy(frameOf(page));
        QTRY_COMPARE_WITH_TIMEOUT(page.size(), QSize(1280, 720).boundedTo(room),
                                  test::eventTimeoutMs);
        test::settleLayout(page);

        auto* debug = qobject_cast<TraceScreen*>(page.currentBody());
        QVERIFY(debug != nullptr);
        QToolButton* save = debug->saveButton();
        const QRect button(save->mapToGlobal(QPoint(0, 0)), save->size());
        QVERIFY2(screen.geometry().contains(button),
                 qPrintable(QString("save button at %1,%2").arg(button.x()).arg(button.y())));
        // Below the icon, inside the circle: the orange of the button, on the screen itself.
        const QPoint belowIcon = button.center() + QPoint(0, save->height() / 2 - 6);
        QTRY_VERIFY_WITH_TIMEOUT(screen.grabWindow(0).toImage().pixelColor(belowIcon) == orange,
                                 test::eventTimeoutMs);
    }
};

}  // namespace kelvaro::ui

namespace {

constexpr int skipped = 77;  // ctest's SKIP_RETURN_CODE for this test

std::optional<std::string> onPath(const char* program) {
    const QString path = QStandardPaths::findExecutable(program);
    return path.isEmpty() ? std::nullopt : std::optional(path.toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    const auto xvfb = onPath("Xvfb");
    const auto openbox = onPath("openbox");
    if (!xvfb || !openbox) {
        std::cout << "SKIP: the window-manager test needs Xvfb and openbox (scripts/packages.txt; "
                     "scripts/setup.sh installs them): "
                  << (xvfb ? "openbox" : "Xvfb") << " is not installed\n";
        return skipped;
    }
    QTemporaryDir logs;
    const std::string folder = logs.path().toStdString();
    const QSize size = kelvaro::ui::screenSize();
    // A display of its own: -displayfd has the server choose a free number and write it out.
    kelvaro::test::ChildProcess server(
        *xvfb,
        {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
         std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24"},
        folder + "/xvfb.out", folder + "/xvfb.err");
    if (!kelvaro::test::waitForText(folder + "/xvfb.out", "\n", kelvaro::test::childWaitSeconds)) {
        std::cerr << "Xvfb did not start: " << kelvaro::test::readFile(folder + "/xvfb.err");
        return 1;
    }
    const std::string display =
        ":" + QString::fromStdString(kelvaro::test::readFile(folder + "/xvfb.out"))
                  .trimmed()
                  .toStdString();
    qputenv("DISPLAY", QByteArray::fromStdString(display));

    qputenv("QT_QPA_PLATFORM", "xcb");
    // The window is made once openbox manages the screen: it runs its start-up command then.
    const std::string managing = folder + "/managing";
    kelvaro::test::ChildProcess manager(*openbox, {"--startup", "touch " + managing},
                                        folder + "/openbox.out", folder + "/openbox.err");
    if (!kelvaro::test::waitForPath(managing, kelvaro::test::childWaitSeconds)) {
        std::cerr << "openbox did not start: " << kelvaro::test::readFile(folder + "/openbox.err");
        return 1;
    }
    const int failed = kelvaro::test::runScreenTest<kelvaro::ui::WindowManagerTest>(argc, argv);
    manager.stop();
    server.stop();
    return failed;
}

#include "window_manager_test.moc"
