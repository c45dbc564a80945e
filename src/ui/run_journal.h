// The journals of the runs, as the window meets them: this run's is made at the start and
// removed at a normal end; one left by a run that did not end normally (a crash, a kill, a dead
// battery) is offered to be saved as CSV before the window opens.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

#include "acquisition/trace_journals.h"
#include "classes/tempo_data.h"
#include "trace_export.h"

class QWidget;

namespace kelvaro::ui {

enum class UnsavedChoice { save, discard, later, open };

// Where the settings keep the journals that could not be removed, so that each is offered once.
inline constexpr const char* notRemovableJournalsKey = "traces/notRemovable";

// "traces" in the platform's folder of the application's own data.
std::filesystem::path journalFolder();

// How the start speaks to the user about the journals left behind.
struct LeftoverDialogs {
    // Offers a journal: "The trace of the run of … was not saved."
    std::function<UnsavedChoice(const QString& text)> ask;
    // Says what was done without asking: a journal moved aside, one that cannot be removed.
    std::function<void(const QString& text)> tell;
    // A journal the user chose to look at in the window: it stays, and is offered again at the
    // next start unless saved or discarded then.
    std::function<void(const std::filesystem::path& journal)> open = {};
};

// Offers each journal that no running program holds, oldest first: saved as CSV into the
// Downloads folder under the run's start time, then removed; discarded; or left for the next
// start. A journal with no frame goes without asking; one of which nothing can be read is moved
// to "damaged", and said. One that cannot be removed is said, with the reason, and joins
// notRemovable (the journals' paths), which are never offered again. Then the oldest of those
// left go, over the limit. Returns what each save did.
std::vector<ExportOutcome> offerUnsavedTraces(const std::filesystem::path& folder,
                                              const QString& downloads,
                                              const LeftoverDialogs& dialogs,
                                              QStringList& notRemovable);

// The offer as a dialog: "Save it as CSV", "Open" or "Discard"; closed, the journal waits.
UnsavedChoice askAboutUnsavedTrace(const QString& text);

// Writes a journal's CSV file off the user-interface thread, with a progress dialog that can
// cancel it.
ExportOutcome saveJournalAsCsv(const LeftoverJournal& journal, const QString& downloads);

// Starts this run's journal in the folder. When it cannot be made, the trace says why and the
// status shows it; the window works on.
void startRunJournal(TempoData& trace, const std::filesystem::path& folder, const LocalTime& now);

}  // namespace kelvaro::ui
