// This run's trace on disk: appended at every frame taken in, read back a few lines at a time.
// Memory holds only an index (where each run of records begins, and its first line), so a month
// at the bench costs kilobytes, not gigabytes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/file_lock.h"
#include "acquisition/journal_format.h"
#include "acquisition/trace.h"
#include "files/new_file.h"

namespace kelvaro {

// The two texts of the trace: as received, and with the poll's time before each line letter.
enum class TraceForm { raw, timestamped };

class TraceJournal {
  public:
    // Creates the file, which must not exist yet and is no symbolic link, with its header, and
    // locks it for this process. Throws TraceJournalError when it cannot.
    TraceJournal(std::filesystem::path path, const LocalTime& runStart);
    ~TraceJournal();
    TraceJournal(const TraceJournal&) = delete;
    TraceJournal& operator=(const TraceJournal&) = delete;

    // Writes a record and hands it to the system, so that a crash of the program loses nothing
    // written. Throws TraceJournalError when the write fails; the journal then takes no more, and
    // everything before stays readable.
    void append(std::span<const std::uint8_t> lines, const LocalTime& pollTime);
    // Pushes what was written onto the disk itself, on a thread of the journal's own so that the
    // caller does not wait for the disk: a power cut loses what came since. A failure is thrown
    // by the next append.
    void syncLater();
    // Why a sync on that thread failed, or nothing.
    std::optional<std::string> syncFailure();

    const std::filesystem::path& path() const { return path_; }
    const LocalTime& runStart() const { return runStart_; }
    std::uint64_t frames() const { return frames_; }
    std::uint64_t lineCount() const { return lines_; }
    // Where the whole records end: what a reader elsewhere may read.
    std::uint64_t end() const { return end_; }
    std::size_t longestLine(TraceForm form) const {
        return form == TraceForm::raw ? longestRaw_ : longestStamped_;
    }

    // Up to count lines from line first (0 is the oldest), without their line feeds.
    std::vector<std::string> lines(std::uint64_t first, std::size_t count, TraceForm form) const;
    // The whole text in that form.
    std::string text(TraceForm form) const;

  private:
    // Every run of this many records has an index entry.
    static constexpr std::uint64_t recordsPerEntry = 64;
    struct IndexEntry {
        std::uint64_t offset;
        std::uint64_t firstLine;
    };

    void measureLines(std::span<const std::uint8_t> lines, const LocalTime& pollTime);
    [[noreturn]] void failed(const std::string& reason);
    void syncWhenAsked();

    std::filesystem::path path_;
    LocalTime runStart_;
    NewFile file_;
    bool failed_ = false;
    std::uint64_t end_ = journal::headerSize;
    std::uint64_t frames_ = 0;
    std::uint64_t lines_ = 0;
    std::size_t longestRaw_ = 0;
    std::size_t longestStamped_ = 0;
    std::vector<IndexEntry> index_;
    TraceStamp stamp_;
    std::string scratch_;
    std::unique_ptr<FileLock> lock_;
    mutable std::unique_ptr<JournalReader> reader_;

    // The syncing thread and what it shares with the appending one.
    std::mutex syncMutex_;
    std::condition_variable syncAsked_;
    bool syncPending_ = false;
    bool stopSyncing_ = false;
    std::optional<std::string> syncFailure_;
    std::thread syncer_;
};

}  // namespace kelvaro
