// The journals of the runs, as the window meets them: this run's is made at the start and
// removed at a normal end; one left by a run that did not end normally (a crash, a kill, a dead
// battery) is offered to be saved as CSV before the window opens.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

#include "acquisition/trace_journals.h"
#include "classes/tempo_data.h"
#include "trace_export.h"

class QWidget;

namespace kelvaro::ui {

enum class UnsavedChoice { save, discard, later };

// "traces" in the platform's folder of the application's own data.
std::filesystem::path journalFolder();

// Offers each journal that no running program holds, oldest first: saved as CSV into the
// Downloads folder under the run's start time, then removed; discarded; or left for the next
// start. A journal with no frame goes without asking. Then the oldest of those left go, over
// the limit. Returns what each save did.
std::vector<ExportOutcome> offerUnsavedTraces(
    const std::filesystem::path& folder, const QString& downloads,
    const std::function<UnsavedChoice(const QString& text)>& ask);

// The offer as a dialog: "Save it as CSV" or "Discard"; closed, the journal waits.
UnsavedChoice askAboutUnsavedTrace(const QString& text);

// Writes a journal's CSV file off the user-interface thread, with a progress dialog that can
// cancel it.
ExportOutcome saveJournalAsCsv(const LeftoverJournal& journal, const QString& downloads);

// Starts this run's journal in the folder. When it cannot be made, the trace says why and the
// status shows it; the window works on.
void startRunJournal(TempoData& trace, const std::filesystem::path& folder, const LocalTime& now);

}  // namespace kelvaro::ui
