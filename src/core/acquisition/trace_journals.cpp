/*
 * Names the journal of a run, and finds and sorts out those that earlier runs left in the folder.
 * leftoverJournals locks each candidate, reads its summary and returns the list sorted by name.
 * fateOf decides from the summary alone, and journalsOverLimit relies on the sorted order; both
 * only return what is to be done, while moveAside moves the file itself.
 */
#include "acquisition/trace_journals.h"

#include <algorithm>
#include <cstdio>

#include "files/whole_save.h"
#include "text/grouped_count.h"
#include "text/utf8_path.h"

namespace kelvaro {

std::filesystem::path journalPathFor(const std::filesystem::path& folder, const LocalTime& runStart,
                                     long processId) {
    char name[64];
    // Zero padding to fixed widths makes the order of names the order of times; the process id
    // keeps apart runs begun in the same second.
    std::snprintf(name, sizeof name, "trace-%04d-%02d-%02d-%02d%02d%02d-%ld", runStart.year,
                  runStart.month, runStart.day, runStart.hour, runStart.minute, runStart.second,
                  processId);
    return folder / (std::string(name) + std::string(journalExtension));
}

std::vector<LeftoverJournal> leftoverJournals(const std::filesystem::path& folder) {
    std::vector<LeftoverJournal> found;
    std::error_code error;
    // A folder that cannot be opened gives an empty list, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != journalExtension || !entry.is_regular_file(error)) {
            continue;
        }
        auto lock = std::make_shared<FileLock>(entry.path());
        if (!lock->held()) {
            continue;  // its run goes on
        }
        try {
            // The lock goes into the entry, so the journal stays claimed as long as a copy of the
            // entry lives.
            found.push_back({entry.path(), summarizeJournal(entry.path()),
                             static_cast<std::uint64_t>(entry.file_size(error)), lock});
        } catch (const TraceJournalError&) {
            // It cannot be opened (no permission): nothing of it can be read, or removed.
        }
    }
    // Directory iteration has no set order.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.path.filename() < b.path.filename(); });
    return found;
}

// Readable frames outweigh damage: 3 frames with 2 damaged records are offered, 0 with 2 are moved
// aside, 0 with 0 are removed.
LeftoverFate fateOf(const JournalSummary& summary) {
    if (summary.frames > 0) {
        return LeftoverFate::offer;
    }
    return summary.damaged > 0 ? LeftoverFate::moveAside : LeftoverFate::remove;
}

std::filesystem::path moveAside(const std::filesystem::path& journal) {
    const auto folder = journal.parent_path() / "damaged";
    makeFolder(folder);
    const auto to = folder / journal.filename();
    std::error_code error;
    std::filesystem::rename(journal, to, error);
    if (error) {
        throw FileError(
            utf8Of(journal) + " cannot be moved to " + utf8Of(folder) + ": " + error.message(),
            error.message());
    }
    return to;
}

std::vector<std::filesystem::path> journalsOverLimit(const std::vector<LeftoverJournal>& journals,
                                                     std::uint64_t limit) {
    std::uint64_t total = 0;
    for (const auto& journal : journals) {
        total += journal.size;
    }
    std::vector<std::filesystem::path> over;
    for (const auto& journal : journals) {
        // Sizes 5, 3 and 2 with limit 6 total 10; giving up the 5 leaves 5, so only the first path
        // is returned. A total equal to the limit is kept.
        if (total <= limit) {
            break;
        }
        over.push_back(journal.path);
        total -= journal.size;
    }
    return over;
}

std::string damagedRecordsText(std::uint64_t damaged) {
    return groupedCount(damaged) + (damaged == 1 ? " damaged record" : " damaged records") +
           " skipped";
}

std::string unsavedTraceText(const JournalSummary& summary) {
    const LocalTime& start = summary.runStart;
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", start.year, start.month, start.day,
                  start.hour, start.minute);
    std::string counts =
        groupedCount(summary.frames) + (summary.frames == 1 ? " frame" : " frames");
    if (summary.damaged > 0) {
        counts += ", " + damagedRecordsText(summary.damaged);
    }
    return "The trace of the run of " + std::string(when) + " (" + counts + ") was not saved.";
}

}  // namespace kelvaro
