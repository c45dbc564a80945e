/*
 * Keeps the trace of the current run in one journal and remembers where its stream was broken.
 * Once notKept_ is set, append and syncLater do nothing, but a journal still open can be read.
 * newStream only raises a flag: the break is recorded when the next frame adds lines, as its line
 * and second time are known only then.
 */
#include "classes/tempo_data.h"

#include <algorithm>

namespace kelvaro {

TempoData::TempoData(const std::filesystem::path& journalPath, const LocalTime& runStart) {
    keepIn(journalPath, runStart);
}

TempoData::~TempoData() = default;

TempoData& TempoData::instance() {
    static TempoData trace;
    return trace;
}

void TempoData::keepIn(const std::filesystem::path& journalPath, const LocalTime& runStart) {
    journal_.reset();
    breaks_.clear();
    lastPoll_.reset();
    streamBroken_ = false;
    try {
        journal_ = std::make_unique<TraceJournal>(journalPath, runStart);
        notKept_.reset();
    } catch (const TraceJournalError& e) {
        notKept_ = e.what();
        throw;
    }
}

void TempoData::endRun() {
    if (!journal_) {
        return;
    }
    const std::filesystem::path path = journal_->path();
    // Closes the journal before its file is removed; the path is copied first because the journal
    // owns it.
    journal_.reset();
    std::error_code ignored;  // a journal that cannot be removed is offered at the next start
    std::filesystem::remove(path, ignored);
    notKept_ = "the run has ended";
}

void TempoData::stopKeeping(const TraceJournalError& why) {
    if (!notKept_) {
        notKept_ = why.what();
    }
}

void TempoData::append(std::span<const std::uint8_t> lines, const LocalTime& pollTime) {
    if (!journal_ || notKept_) {
        return;
    }
    const std::uint64_t linesBefore = journal_->lineCount();
    try {
        journal_->append(lines, pollTime);
    } catch (const TraceJournalError& e) {
        stopKeeping(e);
        return;
    }
    // A frame that added no lines leaves a pending break pending and lastPoll_ as it was.
    if (journal_->lineCount() == linesBefore) {
        return;
    }
    // Before the first frame there is no earlier time, so a new stream then makes no break.
    if (streamBroken_ && lastPoll_) {
        if (breaks_.size() == mostBreaksKept) {
            breaks_.erase(breaks_.begin());
        }
        breaks_.push_back({linesBefore, *lastPoll_, pollTime});
    }
    streamBroken_ = false;
    lastPoll_ = pollTime;
}

void TempoData::newStream() {
    streamBroken_ = true;
}

std::vector<TraceBreak> TempoData::breaksWithin(std::uint64_t first, std::uint64_t count) const {
    const auto from =
        std::lower_bound(breaks_.begin(), breaks_.end(), first,
                         [](const TraceBreak& gap, std::uint64_t line) { return gap.line < line; });
    const auto to =
        std::upper_bound(from, breaks_.end(), first + count,
                         [](std::uint64_t line, const TraceBreak& gap) { return line < gap.line; });
    return {from, to};
}

void TempoData::syncLater() {
    if (!journal_ || notKept_) {
        return;
    }
    if (const auto failure = journal_->syncFailure()) {
        stopKeeping(TraceJournalError("the trace journal " + *failure));
        return;
    }
    journal_->syncLater();
}

std::string TempoData::text(TraceForm form) const {
    return journal_ ? journal_->text(form) : std::string();
}

std::vector<std::string> TempoData::lines(std::uint64_t first, std::size_t count,
                                          TraceForm form) const {
    return journal_ ? journal_->lines(first, count, form) : std::vector<std::string>();
}

}  // namespace kelvaro
