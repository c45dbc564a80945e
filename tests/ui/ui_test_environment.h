// A window environment for the screen tests: a connection record of its own, a scripted serial
// layer, a fixed clock, and the build's folder of delivered files.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include "app_environment.h"
#include "classes/tempo_data.h"
#include "scripted_serial.h"
#include "ui_style.h"

namespace kelvaro::test {

// How long a test waits for something the window does by itself (a tick, a frame read, a file
// saved): far longer than it ever takes, so that a loaded machine slows a test but never fails it.
inline constexpr int eventTimeoutMs = 60000;

struct UiTestEnvironment {
    SerialportSelected selected;
    ScriptedBackend backend;
    FixedClock clock{LocalTime{2024, 5, 2, 14, 3, 7}};
    ui::AppEnvironment environment{selected, backend, clock, KELVARO_BIN_DIR,
                                   KELVARO_BIN_DIR "/assets/config.json"};

    UiTestEnvironment() { backend.names = {"/dev/ttyUSB0", "/dev/ttyUSB1"}; }

    // The port connected, as a "Connect" leaves it: the loop reads it from its next tick.
    void connectPort(const std::string& name = "/dev/ttyUSB0") {
        selected.port = backend.portNamed(name);
        selected.isConnected = true;
        ++selected.connections;
    }
};

// Lets the widget's layouts settle, as they do once shown, before a test measures them: a widget
// shown or hidden (the trace view at its first line, a scroll bar that comes) asks its layout for
// another pass later, and a size read before it is only passing. Done when a pass moves nothing;
// no clock is involved, so a slow machine only takes longer.
inline void settleLayout(QWidget& widget) {
    const auto geometries = [&widget] {
        QList<QRect> all{widget.geometry()};
        for (const QWidget* child : widget.findChildren<QWidget*>()) {
            all << child->geometry();
        }
        return all;
    };
    for (int pass = 0; pass < 100; ++pass) {
        const QList<QRect> before = geometries();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        if (geometries() == before) {
            return;
        }
    }
}

// The user's Downloads folder, as the desktop names it: a folder of the test's, named in the
// user-dirs file of a configuration home of the test's, or on Windows in the shell's folders of
// the test's own Wine.
#ifdef _WIN32
struct TestDownloadsFolder {
    static constexpr const char* key = "{374DE290-123F-4565-9164-39C4925E467B}";
    QTemporaryDir downloads;
    QSettings shellFolders{
        R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders)",
        QSettings::NativeFormat};
    QVariant previous = shellFolders.value(key);

    TestDownloadsFolder() {
        shellFolders.setValue(key, QDir::toNativeSeparators(downloads.path()));
        shellFolders.sync();
    }
    ~TestDownloadsFolder() {
        if (previous.isValid()) {
            shellFolders.setValue(key, previous);
        } else {
            shellFolders.remove(key);
        }
        shellFolders.sync();
    }
    QString path() const { return downloads.path(); }
};
#else
struct TestDownloadsFolder {
    QTemporaryDir configHome;
    QTemporaryDir downloads;
    QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    bool hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");

    TestDownloadsFolder() {
        QFile dirs(configHome.filePath("user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly)) {
            dirs.write("XDG_DOWNLOAD_DIR=\"" + downloads.path().toUtf8() + "\"\n");
        }
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    }
    ~TestDownloadsFolder() {
        if (hadPrevious) {
            qputenv("XDG_CONFIG_HOME", previous);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }
    QString path() const { return downloads.path(); }
};
#endif

// A path as the window says it: with the system's own separators.
inline QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Where the screen tests leave their pictures, when asked to (KELVARO_SCREENSHOTS).
inline QString screenshotPath(const QString& name) {
    const QString folder = qEnvironmentVariable("KELVARO_SCREENSHOTS");
    if (folder.isEmpty()) {
        return {};
    }
    QDir().mkpath(folder);
    return folder + "/" + name + ".png";
}

// A picture of the widget as a user sees it, at the size of the window's body.
inline void saveScreenshot(QWidget& widget, const QString& name, QSize size = {1280, 664}) {
    const QString path = screenshotPath(name);
    if (path.isEmpty()) {
        return;
    }
    widget.resize(size);
    widget.show();
    QTest::qWait(20);
    widget.grab().save(path);
}

// A picture the window would save, kept when pictures are asked for.
inline void saveImageIfAsked(const QImage& image, const QString& name) {
    const QString path = screenshotPath(name);
    if (!path.isEmpty()) {
        image.save(path);
    }
}

// The main of a screen test: the application as the tool sets it up, then the test's slots.
template <typename ScreenTest>
int runScreenTest(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::configureMyApp(app);
    // The window's trace goes to a journal of the test's, removed at the end, and what a run
    // leaves for the next to a configuration folder of the test's, never the user's.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    QTemporaryDir journals;
    auto& trace = TempoData::instance();
    trace.keepIn(journals.filePath("run.ktrace").toStdString(), LocalTime{2024, 5, 2, 14, 3, 7});
    ScreenTest test;
    const int failed = QTest::qExec(&test, argc, argv);
    trace.endRun();
    return failed;
}

}  // namespace kelvaro::test
