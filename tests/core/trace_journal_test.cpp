// The trace kept in a journal on disk: its texts are byte for byte those kept in memory, read
// back in any window of lines, exported in pieces, and what a crash or a full disk leaves.
#include "acquisition/trace_journal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "acquisition/journal_export.h"
#include "acquisition/trace_journals.h"
#include "classes/tempo_data.h"
#include "file_size_limit.h"
#include "frames.h"
#include "temporary_folder.h"

namespace kelvaro {
namespace {

constexpr LocalTime runStart{2026, 12, 17, 9, 14, 5, 60};

// A run's frames, as various as the device sends them: both wirings, a carriage return, a
// malformed but ASCII frame, a cut-off next frame, a frame with bytes above 127 (the record
// marker's among them), the hour after midnight.
std::vector<std::pair<std::string, LocalTime>> runFrames(int count) {
    const std::string frames[] = {
        test::starFrame,
        test::deltaFrame,
        "A,S,1\r\nB,S,2\r\nC,S,3\r\nT,S,4\r\n",
        test::starFrame + "A,S,23",
        "A,S,x\nB\nC\nT\n",
        "A,S,23\xFF"
        "1,52\nB,S,\xE6\nC\nT,S,1\n",
    };
    std::vector<std::pair<std::string, LocalTime>> run;
    for (int i = 0; i < count; ++i) {
        run.push_back({frames[i % std::size(frames)], {2026, 12, 18, 0, i / 60 % 60, i % 60, 60}});
    }
    return run;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The same frames through the journal and through the texts kept in memory.
struct BothTraces {
    test::TemporaryFolder folder;
    TempoData journaled{folder / "run.ktrace", runStart};
    TraceText inMemory;

    explicit BothTraces(int frames) {
        for (const auto& [frame, time] : runFrames(frames)) {
            saveDataIntoTempoClass(journaled, test::bytesOf(frame), time);
            saveDataIntoTempoClass(inMemory, test::bytesOf(frame), time);
        }
    }
    const TraceJournal& journal() const { return *journaled.journal(); }
};

TEST(TraceJournal, ItsTextsAreThoseKeptInMemory) {
    BothTraces traces(200);  // several index entries
    EXPECT_EQ(traces.journaled.rawText(), traces.inMemory.rawText);
    EXPECT_EQ(traces.journaled.timestampedText(), traces.inMemory.timestampedText);
    EXPECT_EQ(traces.journal().frames(), 200u);

    // Read again from the file alone, as the next start reads a journal left behind.
    const JournalSummary summary = summarizeJournal(traces.journal().path());
    EXPECT_EQ(summary.runStart, runStart);
    EXPECT_EQ(summary.frames, 200u);
    EXPECT_EQ(summary.end, traces.journal().end());
}

TEST(TraceJournal, GivesAnyWindowOfLinesInBothForms) {
    BothTraces traces(150);
    for (const auto& [form, text] :
         {std::pair{TraceForm::raw, traces.inMemory.rawText},
          std::pair{TraceForm::timestamped, traces.inMemory.timestampedText}}) {
        const auto all = linesOf(text);
        ASSERT_EQ(traces.journal().lineCount(), all.size());
        std::size_t longest = 0;
        for (const auto& line : all) {
            longest = std::max(longest, line.size());
        }
        EXPECT_EQ(traces.journal().longestLine(form), longest);
        for (std::size_t first : {std::size_t{0}, std::size_t{1}, std::size_t{255},
                                  std::size_t{256}, std::size_t{257}, all.size() - 3}) {
            for (std::size_t count : {1, 40, 300}) {
                const std::size_t last = std::min(all.size(), first + count);
                const std::vector<std::string> expected(all.begin() + first, all.begin() + last);
                EXPECT_EQ(traces.journal().lines(first, count, form), expected)
                    << "lines " << first << " +" << count;
            }
        }
        EXPECT_TRUE(traces.journal().lines(all.size(), 10, form).empty());
    }
}

TEST(TraceJournal, ExportsTheTimestampedTextInPiecesAndStopsWhenTold) {
    BothTraces traces(6000);  // over a megabyte: several pieces
    std::string written;
    int pieces = 0;
    const JournalExport done = writeTimestampedText(
        traces.journal().path(), traces.journal().end(),
        [&](std::string_view piece) {
            written += piece;
            ++pieces;
        },
        [](std::uint64_t) { return true; });
    EXPECT_TRUE(done.complete);
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(written, traces.inMemory.timestampedText);
    EXPECT_EQ(done.lines, linesOf(written).size());

    int asked = 0;
    const JournalExport stopped = writeTimestampedText(
        traces.journal().path(), traces.journal().end(), [](std::string_view) {},
        [&](std::uint64_t) { return ++asked < 2; });
    EXPECT_FALSE(stopped.complete);
}

// A crash in the middle of a write leaves a cut-off record: everything before it is read, it is
// not, not even in part.
TEST(TraceJournal, ACutOffRecordEndsWhatIsRead) {
    BothTraces traces(10);
    const auto path = traces.journal().path();
    const auto whole = traces.journal().end();
    const std::string tenth = linesOf(traces.inMemory.timestampedText).back();
    traces.journaled.endRun();  // closes and removes it: write it again, cut
    {
        TraceJournal again(path, runStart);
        for (const auto& [frame, time] : runFrames(10)) {
            again.append(tracedLines(test::bytesOf(frame)), time);
        }
    }
    std::filesystem::resize_file(path, whole - 5);
    const JournalSummary summary = summarizeJournal(path);
    EXPECT_EQ(summary.frames, 9u);
    std::string written;
    writeTimestampedText(
        path, UINT64_MAX, [&](std::string_view piece) { written += piece; },
        [](std::uint64_t) { return true; });
    EXPECT_EQ(linesOf(written).size(), 9u * 4);
    EXPECT_EQ(written.find(tenth), std::string::npos);
}

// A cleaner that empties the folder under a running program takes nothing from the screens.
// Windows refuses to remove a file that a program holds open.
TEST(TraceJournal, ReadsOnWhenItsFileIsRemoved) {
    BothTraces traces(3);
    std::error_code refused;
    std::filesystem::remove(traces.journal().path(), refused);
#ifdef _WIN32
    EXPECT_TRUE(refused);
#else
    EXPECT_FALSE(refused) << refused.message();
#endif
    EXPECT_EQ(traces.journaled.timestampedText(), traces.inMemory.timestampedText);
    EXPECT_EQ(traces.journal().lines(4, 1, TraceForm::raw).front(),
              "A,D,4000,52,20,1150,-300,1140,-310,987,-78,10");
}

TEST(TraceJournal, IsNeverMadeOverAnotherFile) {
    test::TemporaryFolder folder;
    std::ofstream(folder / "run.ktrace") << "earlier";
    EXPECT_THROW(TraceJournal(folder / "run.ktrace", runStart), TraceJournalError);
    TempoData trace;
    EXPECT_THROW(trace.keepIn(folder / "missing" / "run.ktrace", runStart), TraceJournalError);
    ASSERT_TRUE(trace.notKept());
    EXPECT_NE(trace.notKept()->find("cannot be created"), std::string::npos);
}

#ifndef _WIN32
// The file size limit that stands for a full disk is a POSIX resource limit.
// A disk that fills up (a file size limit stands in for it, for root too): the frames kept stay
// readable, the later ones are not kept, the trace says why, and nothing throws at the loop.
TEST(TraceJournal, AFullDiskStopsTheKeepingAndKeepsWhatWasWritten) {
    test::TemporaryFolder folder;
    TempoData trace(folder / "run.ktrace", runStart);
    const auto frame = test::bytesOf(test::starFrame);
    saveDataIntoTempoClass(trace, frame, runStart);
    const std::string kept = trace.timestampedText();

    {
        const test::FileSizeLimit full(trace.journal()->end() + 100);
        ASSERT_TRUE(full.set());
        EXPECT_NO_THROW(saveDataIntoTempoClass(trace, frame, runStart));
        EXPECT_NO_THROW(saveDataIntoTempoClass(trace, frame, runStart));
    }

    ASSERT_TRUE(trace.notKept());
    EXPECT_NE(trace.notKept()->find("cannot be written: File too large"), std::string::npos)
        << *trace.notKept();
    EXPECT_EQ(trace.timestampedText(), kept);
    EXPECT_EQ(trace.journal()->frames(), 1u);
    saveDataIntoTempoClass(trace, frame, runStart);  // room again: still not kept, still said
    EXPECT_EQ(trace.journal()->frames(), 1u);
    EXPECT_EQ(summarizeJournal(trace.journal()->path()).frames, 1u);
}
#endif

TEST(TraceJournals, LeftOversAreThoseNoRunningProgramHolds) {
    test::TemporaryFolder folder;
    const auto older = journalPathFor(folder.path(), {2026, 12, 16, 8, 0, 0}, 11);
    const auto newer = journalPathFor(folder.path(), {2026, 12, 17, 9, 14, 5}, 12);
    EXPECT_EQ(newer.filename(), "trace-2026-12-17-091405-12.ktrace");
    for (const auto& path : {newer, older}) {
        TraceJournal left(path, runStart);
        left.append(tracedLines(test::bytesOf(test::starFrame)), runStart);
    }
    std::ofstream(folder / "notes.ktrace") << "not a journal";
    TraceJournal running(journalPathFor(folder.path(), runStart, 13), runStart);

    const auto leftovers = leftoverJournals(folder.path());
    ASSERT_EQ(leftovers.size(), 3u);
    EXPECT_EQ(leftovers[0].path, folder / "notes.ktrace");  // nothing of it can be read
    EXPECT_EQ(fateOf(leftovers[0].summary), LeftoverFate::moveAside);
    EXPECT_EQ(leftovers[1].path, older);
    EXPECT_EQ(leftovers[2].path, newer);
    EXPECT_EQ(leftovers[2].summary.frames, 1u);
    EXPECT_EQ(fateOf(leftovers[2].summary), LeftoverFate::offer);
    EXPECT_EQ(leftovers[2].size, std::filesystem::file_size(newer));
    // While one start deals with them, another does not offer them too.
    EXPECT_TRUE(leftoverJournals(folder.path()).empty());
}

TEST(TraceJournals, TheOldestGoFirstOverTheLimit) {
    const auto journal = [](const char* name, std::uint64_t size) {
        return LeftoverJournal{name, {}, size, nullptr};
    };
    const std::vector<LeftoverJournal> journals{journal("a", 700), journal("b", 200),
                                                journal("c", 300)};
    using Paths = std::vector<std::filesystem::path>;
    EXPECT_EQ(journalsOverLimit(journals, 1200), Paths{});
    EXPECT_EQ(journalsOverLimit(journals, 1199), Paths{"a"});
    EXPECT_EQ(journalsOverLimit(journals, 500), Paths{"a"});
    EXPECT_EQ(journalsOverLimit(journals, 499), (Paths{"a", "b"}));
    EXPECT_EQ(journalsOverLimit(journals, 299), (Paths{"a", "b", "c"}));
}

// The journal keeps such a frame's bytes as they came; what reads it shows them escaped and
// marked, and no reader takes it for a reading.
TEST(TraceJournal, KeepsAFrameWithAByteAbove127AsItCame) {
    test::TemporaryFolder folder;
    TempoData trace{folder / "run.ktrace", runStart};
    std::string frame = test::starFrame;
    frame[frame.find("2298")] = '\xFF';
    saveDataIntoTempoClass(trace, test::bytesOf(frame), runStart);
    saveDataIntoTempoClass(trace, test::bytesOf(test::starFrame), runStart);
    JournalReader reader(trace.journal()->path());
    JournalRecord record;
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.lines, test::bytesOf(frame));
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.lines, test::bytesOf(test::starFrame));
    EXPECT_EQ(reader.damaged(), 0u);
    EXPECT_EQ(trace.lines(1, 1, TraceForm::timestamped),
              std::vector<std::string>{
                  "2026-12-17 09.14.05, B,S,<ff>298,48,-20,1050,-380,1045,-385,950,-80,10,"
                  "not stored"});
    EXPECT_EQ(trace.lines(4, 1, TraceForm::raw),
              std::vector<std::string>{"A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10"});
}

// Where the port came back, the trace keeps a break between the last line before and the first
// after, with their times; the first connection of a run is none.
TEST(TempoData, KeepsABreakWhereTheStreamBegan) {
    test::TemporaryFolder folder;
    TempoData trace{folder / "run.ktrace", runStart};
    const LocalTime lost{2026, 12, 17, 14, 34, 22, 60};
    const LocalTime back{2026, 12, 17, 14, 35, 1, 60};
    trace.newStream();
    saveDataIntoTempoClass(trace, test::bytesOf(test::starFrame), lost);
    EXPECT_TRUE(trace.breaksWithin(0, 10).empty());
    trace.newStream();
    saveDataIntoTempoClass(trace, test::bytesOf(test::starFrame), back);
    saveDataIntoTempoClass(trace, test::bytesOf(test::starFrame), back);
    const std::vector<TraceBreak> one{{4, lost, back}};
    EXPECT_EQ(trace.breaksWithin(0, 12), one);
    EXPECT_EQ(trace.breaksWithin(4, 0), one);
    EXPECT_EQ(trace.breaksWithin(0, 4), one);  // between line 3 and line 4
    EXPECT_TRUE(trace.breaksWithin(0, 3).empty());
    EXPECT_TRUE(trace.breaksWithin(5, 10).empty());
    EXPECT_EQ(traceBreakText(one.front()),
              "\u2014 connection lost after 14.34.22, back at 14.35.01 \u2014");
    EXPECT_EQ(traceBreakText({4, lost, {2026, 12, 18, 0, 2, 0, 60}}),
              "\u2014 connection lost after 2026-12-17 14.34.22, back at 2026-12-18 24.02.00 "
              "\u2014");
    // The text and its file are as they were.
    EXPECT_EQ(trace.lineCount(), 12u);
    EXPECT_EQ(trace.rawText(), test::starFrame.substr(0, test::starFrame.rfind('T')) + "ABC" +
                                   test::starFrame.substr(test::starFrame.rfind('T') + 1) +
                                   trace.rawText().substr(trace.rawText().size() / 3));
}

// A port that keeps dropping does not grow the breaks kept without end: the oldest give way.
TEST(TempoData, KeepsTheNewestBreaksOnly) {
    test::TemporaryFolder folder;
    TempoData trace{folder / "run.ktrace", runStart};
    const LocalTime when{2026, 12, 17, 14, 34, 22, 60};
    saveDataIntoTempoClass(trace, test::bytesOf(test::starFrame), when);
    for (std::size_t i = 0; i <= TempoData::mostBreaksKept; ++i) {
        trace.newStream();
        saveDataIntoTempoClass(trace, test::bytesOf(test::starFrame), when);
    }
    const std::vector<TraceBreak> kept = trace.breaksWithin(0, trace.lineCount());
    ASSERT_EQ(kept.size(), TempoData::mostBreaksKept);
    EXPECT_EQ(kept.front().line, 8u);  // the first break, at line 4, gave way
    EXPECT_EQ(kept.back().line, trace.lineCount() - 4);
}

TEST(TraceJournals, TheOfferNamesTheRunAndItsFrames) {
    EXPECT_EQ(unsavedTraceText({{2026, 12, 17, 9, 14, 5}, 3412, 0}),
              "The trace of the run of 2026-12-17 09:14 (3,412 frames) was not saved.");
    EXPECT_EQ(unsavedTraceText({{2026, 1, 2, 0, 5, 0}, 1, 0}),
              "The trace of the run of 2026-01-02 00:05 (1 frame) was not saved.");
}

}  // namespace
}  // namespace kelvaro
