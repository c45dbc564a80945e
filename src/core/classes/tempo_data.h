// The trace of the text received from the device, plain and with the poll's timestamps. One
// instance for the whole process. It lives in this run's journal on disk, so both texts only
// grow while memory holds only the journal's index; the texts are views made from the journal.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/trace.h"
#include "acquisition/trace_journal.h"
#include "classes/trace_lines.h"

namespace kelvaro {

class TempoData : public TraceSink, public TraceLines {
  public:
    TempoData() = default;
    // Keeps the trace in a new journal at journalPath at once.
    TempoData(const std::filesystem::path& journalPath, const LocalTime& runStart);
    ~TempoData() override;

    // The process-wide trace, created at the first call; it keeps nothing until keepIn.
    static TempoData& instance();

    // Starts this run's journal. Throws TraceJournalError when it cannot be made; notKept() then
    // says why.
    void keepIn(const std::filesystem::path& journalPath, const LocalTime& runStart);
    // The run ended normally: its journal is closed and removed.
    void endRun();

    // Writes the frame's lines to the journal. A failing write (a full disk) ends the keeping:
    // what was kept stays, acquisition goes on, and notKept() says why.
    void append(std::span<const std::uint8_t> lines, const LocalTime& pollTime) override;
    // The next frame taken in begins a new stream: the place is kept as a break, the newest
    // mostBreaksKept of them, so that a port that keeps dropping for weeks stays in bounds.
    void newStream() override;
    static constexpr std::size_t mostBreaksKept = 10'000;
    // Pushes the journal onto the disk without waiting for it, once a second; a failure is said
    // by notKept() soon after.
    void syncLater();

    // Why frames are not being kept, or nothing while they are.
    const std::optional<std::string>& notKept() const { return notKept_; }
    // This run's journal, or nothing before keepIn and after endRun.
    const TraceJournal* journal() const { return journal_.get(); }

    std::string rawText() const { return text(TraceForm::raw); }
    std::string timestampedText() const { return text(TraceForm::timestamped); }
    std::string text(TraceForm form) const;
    std::uint64_t lineCount() const override { return journal_ ? journal_->lineCount() : 0; }
    std::vector<std::string> lines(std::uint64_t first, std::size_t count,
                                   TraceForm form) const override;
    std::size_t longestLine(TraceForm form) const override {
        return journal_ ? journal_->longestLine(form) : 0;
    }
    std::vector<TraceBreak> breaksWithin(std::uint64_t first, std::uint64_t count) const override;

  private:
    void stopKeeping(const TraceJournalError& why);

    std::unique_ptr<TraceJournal> journal_;
    std::optional<std::string> notKept_ = "no journal was opened for the trace";
    // One for each time the port came back, in line order: a few a run, kept in memory.
    std::vector<TraceBreak> breaks_;
    std::optional<LocalTime> lastPoll_;  // of the last frame kept
    bool streamBroken_ = false;
};

}  // namespace kelvaro
