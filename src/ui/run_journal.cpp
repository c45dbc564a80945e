/*
 * Settles the journals that earlier runs left and starts the one of this run. offerUnsavedTraces
 * sorts each leftover by its fate: removed, moved aside, or put to the user through the dialogs
 * the caller supplies. A journal's lock is released just before its file is removed or moved. The
 * list notRemovable goes both ways: it tells which paths to pass over, and comes back holding
 * those that still could not be dealt with.
 */
#include "run_journal.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "files/file_error.h"
#include "qt_text.h"
#include "store/run_readings.h"
#include "trace_save_job.h"

namespace kelvaro::ui {

// Qt builds this location from the application's names, so they must be set before the call, or
// the journals are looked for in another folder.
std::filesystem::path journalFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return pathOf(data) / "traces";
}

namespace {

// Removes a journal dealt with; one that stays is said once and not offered again.
void removeJournal(LeftoverJournal& journal, const LeftoverDialogs& dialogs,
                   QStringList& notRemovable) {
    journal.lock.reset();  // Windows removes no open file
    std::error_code error;
    // This form reports through error and does not throw. A file already gone is no error, so it
    // counts as removed.
    std::filesystem::remove(journal.path, error);
    if (error) {
        dialogs.tell(QString("The trace journal %1 cannot be removed (%2). It will not be "
                             "offered again.")
                         .arg(qpath(journal.path), QString::fromStdString(error.message())));
        notRemovable << qpath(journal.path);
    }
}

void setAside(LeftoverJournal& journal, const LeftoverDialogs& dialogs, QStringList& notRemovable) {
    // Released before the move, as in removeJournal, since an open file can block it on Windows.
    journal.lock.reset();
    try {
        const auto to = moveAside(journal.path);
        dialogs.tell(QString("The trace journal %1 holds nothing that can be read; it was moved "
                             "to %2.")
                         .arg(qpath(journal.path.filename()), qpath(to.parent_path())));
    } catch (const FileError& e) {
        dialogs.tell(QString("The trace journal %1 holds nothing that can be read, and cannot "
                             "be moved aside (%2). It will not be offered again.")
                         .arg(qpath(journal.path), QString::fromStdString(e.reason())));
        notRemovable << qpath(journal.path);
    }
}

}  // namespace

std::vector<ExportOutcome> offerUnsavedTraces(const std::filesystem::path& folder,
                                              const QString& downloads,
                                              const LeftoverDialogs& dialogs,
                                              QStringList& notRemovable) {
    std::vector<ExportOutcome> outcomes;
    std::vector<LeftoverJournal> kept;
    QStringList stillThere;
    std::vector<LeftoverJournal> leftovers = leftoverJournals(folder);
    std::vector<std::filesystem::path> leftoverPaths;
    for (const LeftoverJournal& journal : leftovers) {
        leftoverPaths.push_back(journal.path);
    }
    // The readings stores of those runs: the journals hold what they held.
    removeLeftoverReadings(folder, leftoverPaths);
    for (LeftoverJournal& journal : leftovers) {
        if (notRemovable.contains(qpath(journal.path))) {
            // Carried over because stillThere replaces the caller's list at the end; without this
            // the journal would be offered again at the next start. It does not count towards the
            // limit either, as it never joins kept.
            stillThere << qpath(journal.path);
            continue;
        }
        // Each continue goes on to the next journal; the break leaves just the switch and leads to
        // the question below.
        switch (fateOf(journal.summary)) {
            case LeftoverFate::remove:
                removeJournal(journal, dialogs, stillThere);
                continue;
            case LeftoverFate::moveAside:
                setAside(journal, dialogs, stillThere);
                continue;
            case LeftoverFate::offer:
                break;
        }
        UnsavedChoice choice = dialogs.ask(qtext(unsavedTraceText(journal.summary)));
        if (choice == UnsavedChoice::save) {
            outcomes.push_back(saveJournalAsCsv(journal, downloads));
            // Once the CSV is saved the journal is no longer needed and goes the way of a
            // discarded one. After a save that did not succeed it is kept, as it may be the only
            // copy of the trace.
            choice = outcomes.back().saved ? UnsavedChoice::discard : UnsavedChoice::later;
        }
        // The open callback is empty by default, and calling an empty std::function throws. An
        // opened journal then joins kept below, like one left for later.
        if (choice == UnsavedChoice::open && dialogs.open) {
            dialogs.open(journal.path);
        }
        if (choice == UnsavedChoice::discard) {
            removeJournal(journal, dialogs, stillThere);
        } else {
            kept.push_back(std::move(journal));
        }
    }
    for (const auto& path : journalsOverLimit(kept)) {
        std::error_code ignored;  // the oldest kept for later: one that stays is offered again
        std::filesystem::remove(path, ignored);
    }
    notRemovable = stillThere;  // those since removed by hand are forgotten
    return outcomes;
}

UnsavedChoice askAboutUnsavedTrace(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text);
    QPushButton* save = box.addButton("Save it as CSV", QMessageBox::AcceptRole);
    QPushButton* open = box.addButton("Open", QMessageBox::ActionRole);
    open->setToolTip("Look at it in the window first; it is offered again at the next start");
    QPushButton* discard = box.addButton("Discard", QMessageBox::DestructiveRole);
    box.setDefaultButton(save);
    box.exec();
    // For buttons added by text, exec() returns no meaningful code, so the choice is read from the
    // button itself.
    if (box.clickedButton() == save) {
        return UnsavedChoice::save;
    }
    if (box.clickedButton() == open) {
        return UnsavedChoice::open;
    }
    return box.clickedButton() == discard ? UnsavedChoice::discard : UnsavedChoice::later;
}

ExportOutcome saveJournalAsCsv(const LeftoverJournal& journal, const QString& downloads) {
    TraceSaveJob job;
    // The bar counts in thousandths: a share of 0.25 sets it to 250.
    QProgressDialog progress("Saving the trace…", "Cancel", 0, 1000);
    progress.setMinimumDuration(1000);
    progress.setWindowModality(Qt::ApplicationModal);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &progress,
                     [&] { progress.setValue(static_cast<int>(1000 * job.share())); });
    // Cancelling does not end the wait; it asks the job to stop, and the function returns when the
    // job reports finished.
    QObject::connect(&progress, &QProgressDialog::canceled, &job, &TraceSaveJob::cancel);
    // A local event loop keeps the dialog, the poll timer and the job's signal working while this
    // function waits. The job and the dialog are on the stack, so it must not return before the
    // job has finished.
    QEventLoop wait;
    QObject::connect(&job, &TraceSaveJob::finished, &wait, &QEventLoop::quit);
    job.start(downloads, journal.summary.runStart, journal.path, journal.summary.end);
    poll.start(100);
    wait.exec();
    return job.outcome();
}

void startRunJournal(TempoData& trace, const std::filesystem::path& folder, const LocalTime& now) {
    std::error_code error;
    // An error is not examined here; a folder that cannot be made is left for keepIn to run into.
    std::filesystem::create_directories(folder, error);
    try {
        trace.keepIn(journalPathFor(folder, now, QCoreApplication::applicationPid()), now);
    } catch (const TraceJournalError&) {
        // The trace holds the reason, and the status shows it.
    }
}

}  // namespace kelvaro::ui
