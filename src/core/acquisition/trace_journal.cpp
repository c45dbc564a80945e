#include "acquisition/trace_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kelvaro {

namespace {

std::FILE* openNew(const std::filesystem::path& path) {
    if (std::filesystem::exists(path)) {
        errno = EEXIST;
        return nullptr;
    }
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wbe");
#endif
}

// Calls each line of text, without its line feed.
template <typename Each>
void eachLine(std::string_view text, Each&& each) {
    while (!text.empty()) {
        const auto feed = text.find('\n');
        const auto length = feed == std::string_view::npos ? text.size() : feed;
        each(text.substr(0, length));
        text.remove_prefix(std::min(text.size(), length + 1));
    }
}

}  // namespace

TraceJournal::TraceJournal(std::filesystem::path path, const LocalTime& runStart)
    : path_(std::move(path)), runStart_(runStart), file_(openNew(path_)) {
    if (file_ == nullptr) {
        throw TraceJournalError("the trace journal " + path_.string() +
                                " cannot be created: " + std::strerror(errno));
    }
    const std::string header = journal::header(runStart);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size() ||
        std::fflush(file_) != 0) {
        failed("written");
    }
    lock_ = std::make_unique<FileLock>(path_);
    // Opened now, it reads on even if the file is removed under the running program.
    reader_ = std::make_unique<JournalReader>(path_);
}

TraceJournal::~TraceJournal() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void TraceJournal::failed(const std::string& doing) {
    const std::string reason = std::strerror(errno);
    failed_ = true;
    throw TraceJournalError("the trace journal " + path_.string() + " cannot be " + doing + ": " +
                            reason);
}

void TraceJournal::append(std::span<const std::uint8_t> lines, const LocalTime& pollTime) {
    if (lines.empty()) {
        return;
    }
    if (failed_) {
        throw TraceJournalError("the trace journal " + path_.string() + " takes no more");
    }
    const std::string header = journal::recordHeader(pollTime, lines.size());
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size() ||
        std::fwrite(lines.data(), 1, lines.size(), file_) != lines.size() ||
        std::fflush(file_) != 0) {
        failed("written");
    }
    if (frames_ % recordsPerEntry == 0) {
        index_.push_back({end_, lines_});
    }
    end_ += header.size() + lines.size();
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
        if (form == TraceForm::raw) {
            lines_ += count;
        }
    }
}

void TraceJournal::sync() {
    if (failed_) {
        return;
    }
#ifdef _WIN32
    const bool synced = _commit(_fileno(file_)) == 0;
#else
    const bool synced = fsync(fileno(file_)) == 0;
#endif
    if (!synced) {
        failed("kept on the disk");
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

std::string TraceJournal::text(TraceForm form) const {
    std::string text;
    JournalReader& in = *reader_;
    in.seek(journal::headerSize);
    JournalRecord record;
    TraceStamp stamp;
    while (in.next(record, end_)) {
        appendTraceLines(text, record.lines,
                         form == TraceForm::raw ? "" : stamp.at(record.pollTime));
    }
    return text;
}

}  // namespace kelvaro
