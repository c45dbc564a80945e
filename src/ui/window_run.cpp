#include "window_run.h"

#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include "my_home_page.h"
#include "remembered_settings.h"
#include "run_journal.h"

namespace kelvaro::ui {

int runWindow(QApplication& app, const AppEnvironment& environment,
              const std::function<void(MyHomePage&)>& started, SettingsWritten settingsWritten,
              std::optional<std::filesystem::path> recording) {
    const auto journals = journalFolder();
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const auto settings = userSettings();
    QStringList notRemovable = settings->value(notRemovableJournalsKey).toStringList();
    const auto tell = [](const QString& text) {
        QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), text).exec();
    };
    std::optional<std::filesystem::path> leftoverToOpen;
    const auto open = [&leftoverToOpen](const std::filesystem::path& journal) {
        leftoverToOpen = journal;
    };
    // The traces earlier runs left are offered once the window reads: a start after a power cut
    // connects and reads on while they wait for an answer. The run's own journal is held, so it
    // is not one of them.
    const auto offerLeftovers = [&] {
        for (const auto& outcome : offerUnsavedTraces(
                 journals, downloads, {askAboutUnsavedTrace, tell, open}, notRemovable)) {
            QMessageBox(outcome.saved ? QMessageBox::Information : QMessageBox::Warning,
                        QCoreApplication::applicationName(), outcome.message)
                .exec();
        }
        settings->setValue(notRemovableJournalsKey, notRemovable);
    };
    auto& trace = TempoData::instance();
    startRunJournal(trace, journals, environment.clock.now());
    const RememberedSettings remembered = readSettings(*settings);
    applyBeforeWindow(remembered, environment.selected, FresnelShowFlags::instance());
    int code = 0;
    {
        MyHomePage page(environment);
        applyToWindow(remembered, page);
        page.show();
        // Written when they change, a few seconds at most after, not only at a normal end.
        RememberedSettings written = remembered;
        const auto writeChanges = [&] {
            if (settingsWritten == SettingsWritten::no) {
                return;
            }
            const RememberedSettings now =
                settingsOf(environment.selected, FresnelShowFlags::instance(), page);
            if (!(now == written)) {
                writeSettings(*settings, now);
                written = now;
            }
        };
        // A run on the simulated device, or on a recording to review, does not take up the
        // device of the run before.
        if (settingsWritten == SettingsWritten::yes && !recording) {
            page.connectAtStart();
        }
        QTimer settingsWatch;
        QObject::connect(&settingsWatch, &QTimer::timeout, writeChanges);
        settingsWatch.start(settingsWatchMs);
        if (started) {
            started(page);
        }
        offerLeftovers();
        if (!recording) {
            recording = leftoverToOpen;
        }
        if (recording) {
            page.review().open(*recording);
        }
        code = app.exec();
        writeChanges();
    }
    trace.endRun();  // a normal end: saving the trace was the user's choice
    return code;
}

}  // namespace kelvaro::ui
