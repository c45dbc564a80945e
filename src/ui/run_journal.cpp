#include "run_journal.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>

#include "qt_text.h"

namespace kelvaro::ui {

std::filesystem::path journalFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return pathOf(data) / "traces";
}

std::vector<ExportOutcome> offerUnsavedTraces(
    const std::filesystem::path& folder, const QString& downloads,
    const std::function<UnsavedChoice(const QString& text)>& ask) {
    std::vector<ExportOutcome> outcomes;
    std::vector<LeftoverJournal> kept;
    for (LeftoverJournal& journal : leftoverJournals(folder)) {
        UnsavedChoice choice = UnsavedChoice::discard;
        if (journal.summary.frames > 0) {
            choice = ask(qtext(unsavedTraceText(journal.summary)));
        }
        if (choice == UnsavedChoice::save) {
            outcomes.push_back(saveJournalAsCsv(journal, downloads));
            choice = outcomes.back().saved ? UnsavedChoice::discard : UnsavedChoice::later;
        }
        if (choice == UnsavedChoice::discard) {
            journal.lock.reset();     // Windows removes no open file
            std::error_code ignored;  // one that stays is met again at the next start
            std::filesystem::remove(journal.path, ignored);
        } else {
            kept.push_back(std::move(journal));
        }
    }
    for (const auto& path : journalsOverLimit(kept)) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return outcomes;
}

UnsavedChoice askAboutUnsavedTrace(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text);
    QPushButton* save = box.addButton("Save it as CSV", QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton("Discard", QMessageBox::DestructiveRole);
    box.setDefaultButton(save);
    box.exec();
    if (box.clickedButton() == save) {
        return UnsavedChoice::save;
    }
    return box.clickedButton() == discard ? UnsavedChoice::discard : UnsavedChoice::later;
}

ExportOutcome saveJournalAsCsv(const LeftoverJournal& journal, const QString& downloads) {
    std::atomic<std::uint64_t> done = 0;
    std::atomic<bool> cancel = false;
    const TraceContent content = journalContent(journal.path, journal.summary.end, &done, &cancel);
    QFutureWatcher<ExportOutcome> watcher;
    QProgressDialog progress("Saving the trace…", "Cancel", 0, 1000);
    progress.setMinimumDuration(1000);
    progress.setWindowModality(Qt::ApplicationModal);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &progress, [&] {
        const auto total = std::max<std::uint64_t>(journal.summary.end, 1);
        progress.setValue(static_cast<int>(1000 * std::min<std::uint64_t>(done, total) / total));
    });
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancel = true; });
    QEventLoop wait;
    QObject::connect(&watcher, &QFutureWatcher<ExportOutcome>::finished, &wait, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(
        [&] { return exportTrace(downloads, journal.summary.runStart, content); }));
    poll.start(100);
    wait.exec();
    return watcher.result();
}

void startRunJournal(TempoData& trace, const std::filesystem::path& folder, const LocalTime& now) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    try {
        trace.keepIn(journalPathFor(folder, now, QCoreApplication::applicationPid()), now);
    } catch (const TraceJournalError&) {
        // The trace holds the reason, and the status shows it.
    }
}

}  // namespace kelvaro::ui
