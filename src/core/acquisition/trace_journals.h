// The folder of the runs' journals: a new one for each run, removed when the run ends normally.
// A journal that no running program holds is what a crash, a kill or a power cut left: its trace
// was not saved, and the user is offered to save it. Old journals are kept up to a limit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/file_lock.h"
#include "acquisition/journal_format.h"

namespace kelvaro {

inline constexpr std::string_view journalExtension = ".ktrace";
inline constexpr std::uint64_t oldJournalsLimit = std::uint64_t{2} << 30;

// folder/trace-2026-12-17-091405-4711.ktrace: names sort in the order the runs began.
std::filesystem::path journalPathFor(const std::filesystem::path& folder, const LocalTime& runStart,
                                     long processId);

struct LeftoverJournal {
    std::filesystem::path path;
    JournalSummary summary;
    std::uint64_t size = 0;
    std::shared_ptr<FileLock> lock;  // held while the journal is dealt with
};

// The journals of the folder that no running program holds, oldest first, each read whole: a
// damaged one too, with what can be read of it.
std::vector<LeftoverJournal> leftoverJournals(const std::filesystem::path& folder);

// What a start does with a journal left behind: an empty one goes without asking, one of which
// nothing can be read is moved aside, the others are offered.
enum class LeftoverFate { remove, moveAside, offer };
LeftoverFate fateOf(const JournalSummary& summary);

// Moves a journal of which nothing can be read to the folder "damaged" beside it, where no start
// meets it again and a user can still look at it. Returns where it went; throws FileError.
std::filesystem::path moveAside(const std::filesystem::path& journal);

// Which journals (oldest first) to remove so that those kept take at most limit bytes: the
// oldest go first.
std::vector<std::filesystem::path> journalsOverLimit(const std::vector<LeftoverJournal>& journals,
                                                     std::uint64_t limit = oldJournalsLimit);

// "The trace of the run of 2026-12-17 09:14 (3,412 frames, 2 damaged records skipped) was not
// saved."
std::string unsavedTraceText(const JournalSummary& summary);
// "2 damaged records skipped": what the offer and the review of a journal say of its damage.
std::string damagedRecordsText(std::uint64_t damaged);

}  // namespace kelvaro
