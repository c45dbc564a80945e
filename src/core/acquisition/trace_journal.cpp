/*
 * Appends one record a frame to a file, and reads lines back by seeking to the index entry before
 * them and walking on from there. append writes the record first and moves end_ and the counts
 * after, and reads are bounded by end_. Syncing runs on a second thread, whose failure waits in
 * syncFailure_ until append or syncFailure() looks. syncMutex_ guards only what the two threads
 * exchange, not the counts, the index or the reader.
 */
#include "acquisition/trace_journal.h"

#include <algorithm>

#include "text/utf8_path.h"

namespace kelvaro {

namespace {

// Calls each line of text, without its line feed.
template <typename Each>
void eachLine(std::string_view text, Each&& each) {
    while (!text.empty()) {
        const auto feed = text.find('\n');
        const auto length = feed == std::string_view::npos ? text.size() : feed;
        each(text.substr(0, length));
        // A last line without a line feed makes length + 1 larger than what is left, and
        // remove_prefix past the end is undefined.
        text.remove_prefix(std::min(text.size(), length + 1));
    }
}

std::uint64_t linesIn(std::string_view text) {
    std::uint64_t count = 0;
    eachLine(text, [&](std::string_view) { ++count; });
    return count;
}

}  // namespace

namespace {

NewFile createJournal(const std::filesystem::path& path) {
    try {
        return NewFile::create(path);
    } catch (const FileError& e) {
        throw TraceJournalError(std::string("the trace journal ") + e.what());
    }
}

}  // namespace

TraceJournal::TraceJournal(std::filesystem::path path, const LocalTime& runStart)
    : path_(std::move(path)), runStart_(runStart), file_(createJournal(path_)) {
    try {
        file_.append(journal::header(runStart));
    } catch (const FileError& e) {
        failed(e.what());
    }
    lock_ = std::make_unique<FileLock>(path_);
    // Opened now, it reads on even if the file is removed under the running program.
    reader_ = std::make_unique<JournalReader>(path_);
    // Started last, when all it uses exists: an exception thrown after this would destroy a
    // joinable thread, which ends the program.
    syncer_ = std::thread([this] { syncWhenAsked(); });
}

// Waits for a sync under way, since the thread uses file_ and must be gone before the members are.
TraceJournal::~TraceJournal() {
    {
        const std::lock_guard lock(syncMutex_);
        stopSyncing_ = true;
    }
    syncAsked_.notify_one();
    syncer_.join();
}

void TraceJournal::failed(const std::string& reason) {
    failed_ = true;
    throw TraceJournalError("the trace journal " + reason);
}

void TraceJournal::syncWhenAsked() {
    std::unique_lock lock(syncMutex_);
    while (true) {
        syncAsked_.wait(lock, [this] { return syncPending_ || stopSyncing_; });
        // Stopping goes before a pending request, so a sync asked for but not begun is dropped.
        if (stopSyncing_) {
            return;
        }
        syncPending_ = false;
        // The mutex is free during the sync, so append and syncLater do not wait for the disk.
        // Requests made meanwhile set the flag again and together cause one more sync.
        lock.unlock();
        std::optional<std::string> failure;
        try {
            file_.sync();
        } catch (const FileError& e) {
            failure = e.what();
        }
        lock.lock();
        if (failure && !syncFailure_) {
            syncFailure_ = std::move(failure);
        }
    }
}

std::optional<std::string> TraceJournal::syncFailure() {
    const std::lock_guard lock(syncMutex_);
    return syncFailure_;
}

void TraceJournal::syncLater() {
    {
        const std::lock_guard lock(syncMutex_);
        syncPending_ = true;
    }
    syncAsked_.notify_one();
}

void TraceJournal::append(std::span<const std::uint8_t> lines, const LocalTime& pollTime) {
    if (lines.empty()) {
        return;
    }
    if (failed_) {
        throw TraceJournalError("the trace journal " + utf8Of(path_) + " takes no more");
    }
    {
        const std::lock_guard lock(syncMutex_);
        if (syncFailure_) {
            failed(*syncFailure_);
        }
    }
    const std::string record = journal::record(pollTime, lines);
    try {
        file_.append(record);
    } catch (const FileError& e) {
        failed(e.what());
    }
    // Taken before end_ and lines_ move on, so the entry points at the start of this record: the
    // 1st, the 65th, the 129th and so on.
    if (frames_ % recordsPerEntry == 0) {
        index_.push_back({end_, lines_});
    }
    end_ += record.size();
    ++frames_;
    measureLines(lines, pollTime);
}

// The lengths the view needs to know how wide the text is, without reading it back.
void TraceJournal::measureLines(std::span<const std::uint8_t> lines, const LocalTime& pollTime) {
    for (const TraceForm form : {TraceForm::raw, TraceForm::timestamped}) {
        scratch_.clear();
        appendTraceLines(scratch_, lines, form == TraceForm::raw ? "" : stamp_.at(pollTime));
        std::size_t& longest = form == TraceForm::raw ? longestRaw_ : longestStamped_;
        std::uint64_t count = 0;
        eachLine(scratch_, [&](std::string_view line) {
            longest = std::max(longest, line.size());
            ++count;
        });
        // Only the raw pass adds to lines_; counting both forms would double every line number.
        if (form == TraceForm::raw) {
            lines_ += count;
        }
    }
}

std::vector<std::string> TraceJournal::lines(std::uint64_t first, std::size_t count,
                                             TraceForm form) const {
    std::vector<std::string> found;
    if (first >= lines_ || count == 0) {
        return found;
    }
    const auto entry = std::prev(std::upper_bound(
        index_.begin(), index_.end(), first,
        [](std::uint64_t line, const IndexEntry& e) { return line < e.firstLine; }));
    JournalReader& in = *reader_;
    in.seek(entry->offset);
    std::uint64_t line = entry->firstLine;
    JournalRecord record;
    TraceStamp stamp;
    std::string text;
    while (found.size() < count && in.next(record, end_)) {
        // The records of the run before the first line asked for are only counted: the lines
        // a new second adds were found past up to a run of records, each formatted in vain. A
        // record's text breaks where its bytes do: the trace only adds to a line.
        if (line < first) {
            const std::uint64_t inRecord =
                linesIn({reinterpret_cast<const char*>(record.lines.data()), record.lines.size()});
            if (line + inRecord <= first) {
                line += inRecord;
                continue;
            }
        }
        text.clear();
        appendTraceLines(text, record.lines,
                         form == TraceForm::raw ? "" : stamp.at(record.pollTime));
        eachLine(text, [&](std::string_view each) {
            if (line >= first && found.size() < count) {
                found.emplace_back(each);
            }
            ++line;
        });
    }
    return found;
}

// Moves the same reader_ as lines() does, so the two must not run at once on different threads,
// though both are const.
std::string TraceJournal::text(TraceForm form) const {
    std::string text;
    JournalReader& in = *reader_;
    in.seek(in.firstRecord());
    JournalRecord record;
    TraceStamp stamp;
    while (in.next(record, end_)) {
        appendTraceLines(text, record.lines,
                         form == TraceForm::raw ? "" : stamp.at(record.pollTime));
    }
    return text;
}

}  // namespace kelvaro
