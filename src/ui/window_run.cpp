#include "window_run.h"

#include <QMessageBox>
#include <QStandardPaths>

#include "my_home_page.h"
#include "remembered_settings.h"
#include "run_journal.h"

namespace kelvaro::ui {

int runWindow(QApplication& app, const AppEnvironment& environment,
              const std::function<void(MyHomePage&)>& started) {
    const auto journals = journalFolder();
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    for (const auto& outcome : offerUnsavedTraces(journals, downloads, askAboutUnsavedTrace)) {
        QMessageBox(outcome.saved ? QMessageBox::Information : QMessageBox::Warning,
                    QCoreApplication::applicationName(), outcome.message)
            .exec();
    }
    auto& trace = TempoData::instance();
    startRunJournal(trace, journals, environment.clock.now());
    const auto settings = userSettings();
    const RememberedSettings remembered = readSettings(*settings);
    applyBeforeWindow(remembered, environment.selected, FresnelShowFlags::instance());
    int code = 0;
    {
        MyHomePage page(environment);
        applyToWindow(remembered, page);
        page.show();
        if (started) {
            started(page);
        }
        code = app.exec();
        writeSettings(*settings,
                      settingsOf(environment.selected, FresnelShowFlags::instance(), page));
    }
    trace.endRun();  // a normal end: saving the trace was the user's choice
    return code;
}

}  // namespace kelvaro::ui
