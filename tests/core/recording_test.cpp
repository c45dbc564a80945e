// Recordings read back: the kind told from the content, and a trace CSV's frames taken by the
// rule that holds live, the frames that do not decode counted by their lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "acquisition/journal_format.h"
#include "acquisition/trace.h"
#include "acquisition/trace_journal.h"
#include "errors.h"
#include "frames.h"
#include "recordings/opened_recording.h"
#include "recordings/reading_phases.h"
#include "recordings/recording_readings.h"
#include "recordings/recording_trace_export.h"
#include "temporary_folder.h"
#include "text/iso_time.h"
#include "text/timestamp.h"
#include "views/csv_export.h"
#include "views/readings_csv.h"

namespace kelvaro {
namespace {

// Goes through a moment and back to LocalTime, so the fields are those that the current zone gives
// for it. The result of the parse is dereferenced unchecked: pass only text that parses.
LocalTime localTime(const char* iso) {
    return localTimeOf(static_cast<std::time_t>(*parseIsoMoment(iso)));
}

// A morning, and the minute after midnight, whose hour the trace writes 24: in the zone of the
// moment they are asked, as the readers take them (a test may have changed it since start).
LocalTime morning() {
    return localTime("2026-12-17T09:14:07");
}
LocalTime afterMidnight() {
    return localTime("2026-12-18T00:01:30");
}

// The trace lines of one frame, each behind the same time. The text ends with a newline, so the
// results can be joined to make a file; a whole frame takes four lines, which the line numbers
// expected below count on.
std::string traceOf(const std::string& frame, const LocalTime& time) {
    std::string text;
    const std::string stamp = traceTimestamp(time) + ", ";
    // The characters are viewed as bytes in place, not copied, so frame has to outlive this call.
    appendTraceLines(text, {reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()},
                     stamp);
    return text;
}

struct Taken {
    std::vector<FrameRecords> frames;
    std::vector<LocalTime> times;
    std::vector<FileLines> lines;
    UnreadableLines unreadable;
};

Taken read(const std::string& csv) {
    Taken taken;
    std::istringstream in(csv);
    readTraceCsv(
        *in.rdbuf(),
        [&](const FrameRecords& records, const LocalTime& time, FileLines lines) {
            taken.frames.push_back(records);
            taken.times.push_back(time);
            taken.lines.push_back(lines);
        },
        taken.unreadable);
    return taken;
}

// The expected records come from decodeFrame itself, so the tests hold the readers to the live
// decoder and not to numbers copied here.
FrameRecords decoded(const std::string& frame) {
    FrameRecords records{};
    decodeFrame(test::bytesOf(frame), records);
    return records;
}

TEST(TraceCsv, FramesComeBackAsTheyWereDecodedLive) {
    std::string malformed = test::starFrame;
    malformed.replace(malformed.find("2298"), 4, "23x8");
    const std::string csv = traceOf(test::starFrame, morning()) + traceOf(malformed, morning()) +
                            traceOf(test::deltaFrame, afterMidnight());
    ASSERT_NE(csv.find(" 24.01."), std::string::npos) << csv;
    const Taken taken = read(csv);
    ASSERT_EQ(taken.frames.size(), 2u);
    EXPECT_EQ(taken.frames[0], decoded(test::starFrame));
    EXPECT_EQ(taken.frames[1], decoded(test::deltaFrame));
    EXPECT_EQ(taken.times, (std::vector<LocalTime>{morning(), afterMidnight()}));
    EXPECT_EQ(taken.lines, (std::vector<FileLines>{{0, 4}, {8, 4}}));
    EXPECT_EQ(taken.unreadable.count, 4u);  // the malformed frame's lines, none shown
    EXPECT_EQ(taken.unreadable.firstLine, 5u);
    // The damaged voltage is in the frame's second line, the file's sixth.
    EXPECT_EQ(taken.unreadable.firstReason, "line 6: the voltage \"23x8\" is not a number");
}

// What cannot be a frame's line is counted line by line; the frames around it still come.
TEST(TraceCsv, LinesThatAreNoFramesAreCounted) {
    const std::string frame = traceOf(test::starFrame, morning());
    const struct {
        const char* name;
        std::string csv;
        std::uint64_t frames;
        std::uint64_t unreadable;
        std::uint64_t firstLine;
        const char* reason;
    } cases[] = {
        {"aLineWithoutItsTime", frame + "A,S,2301\n" + frame, 2, 1, 5, "no line of a frame"},
        {"aLineOfTenKilobytes", frame + std::string(10'000, '7') + "\n" + frame, 2, 1, 5,
         "longer than a line of a frame"},
        {"aFrameCutAtTheEnd", frame + frame.substr(0, frame.size() - 20), 1, 4, 5,
         "line 8: the last line is cut"},
        {"aFrameWithoutItsFirstLine", frame.substr(frame.find('\n') + 1) + frame, 1, 3, 1,
         "line 1 begins with \"B\", not \"A\""},
        {"aTimeThatIsNoDate", "2026-13-45 09.14.07, A,S\n", 0, 1, 1, "no date and time"},
    };
    for (const auto& c : cases) {
        const Taken taken = read(c.csv);
        EXPECT_EQ(taken.frames.size(), c.frames) << c.name;
        EXPECT_EQ(taken.unreadable.count, c.unreadable) << c.name;
        EXPECT_EQ(taken.unreadable.firstLine, c.firstLine) << c.name;
        EXPECT_NE(taken.unreadable.firstReason.find(c.reason), std::string::npos)
            << c.name << ": " << taken.unreadable.firstReason;
    }
}

// The JSON lines of record --jsonl, written as the recorder writes them.
std::string jsonLinesOf(const std::string& frame, const LocalTime& time) {
    // Indexed by the record's place in the frame, so the names must stay in that order and be as
    // many as the records.
    const char* names[] = {"phase1", "phase2", "phase3", "sum"};
    const FrameRecords records = decoded(frame);
    std::string text;
    for (std::size_t line = 0; line < records.size(); ++line) {
        // ordered_json keeps the keys as inserted. The plain json type would sort them and put
        // "line" first, and the search for the last line's {"time" in the test below would find
        // nothing.
        text += nlohmann::ordered_json{{"time", isoLocalTime(time)},
                                       {"line", names[line]},
                                       {"record", records[line].toJson()}}
                    .dump();
        text += '\n';
    }
    return text;
}

TEST(JsonLines, FramesComeBackAsTheRecorderWroteThem) {
    test::TemporaryFolder folder;
    const std::string star = jsonLinesOf(test::starFrame, morning());
    // Cuts at the start of the last line, which leaves the three phase lines, each whole.
    const std::string withoutSum = star.substr(0, star.rfind("{\"time\""));
    std::ofstream(folder / "run.jsonl")
        << star << "{\"time\": 12\n"
        << withoutSum << jsonLinesOf(test::deltaFrame, afterMidnight());
    std::vector<StoredReading> taken;
    const RecordingContent content = readRecording(
        folder / "run.jsonl", [&](const StoredReading& reading) { taken.push_back(reading); });
    EXPECT_EQ(content.kind, RecordingKind::jsonLines);
    EXPECT_EQ(taken, (std::vector<StoredReading>{
                         storedReadingOf(decoded(test::starFrame), morning()),
                         storedReadingOf(decoded(test::deltaFrame), afterMidnight())}));
    EXPECT_EQ(content.unreadable.count, 4u);  // the line cut short, the frame without its sum
    EXPECT_EQ(content.unreadable.firstLine, 5u);
}

// A clock set back during a recording: its readings are kept in file order, and said.
TEST(Recording, ReadingsWhoseTimeGoesBackAreKeptInOrderAndSaid) {
    test::TemporaryFolder folder;
    // The readings stand at one hour later, then the morning, then one second after it. The third
    // is still earlier than the first, but each is compared with the one just before it, so only
    // the second counts as going back.
    const LocalTime later = laterBy(morning(), 3600);
    std::ofstream(folder / "trace.csv")
        << traceOf(test::starFrame, later) << traceOf(test::deltaFrame, morning())
        << traceOf(test::starFrame, laterBy(morning(), 1));
    std::vector<std::int64_t> times;
    const RecordingContent content = readRecording(
        folder / "trace.csv", [&](const StoredReading& reading) { times.push_back(reading.time); });
    EXPECT_EQ(times, (std::vector<std::int64_t>{unixSeconds(later), unixSeconds(morning()),
                                                unixSeconds(morning()) + 1}));
    EXPECT_EQ(content.backInTime.count, 1u);
    EXPECT_EQ(content.backInTime.summary(),
              std::string("1 reading goes back in time from the one before (the first: reading 2, "
                          "at ") +
                  isoLocalTime(morning()) + ")");
}

TEST(RecordingKind, IsToldFromTheContent) {
    const std::string trace = traceOf(test::starFrame, morning());
    EXPECT_EQ(recordingKindOf(trace, "x"), RecordingKind::traceCsv);
    // The header is enough, even with the first row broken off: the kind is told from the start of
    // the content.
    EXPECT_EQ(recordingKindOf(std::string(readingsHeader) + "2026-", "x"),
              RecordingKind::readingsCsv);
    EXPECT_EQ(recordingKindOf(std::string(journal::magic) + "\x01\x02", "x"),
              RecordingKind::journal);
    EXPECT_EQ(recordingKindOf("{\"time\":\"2026-12-17T09:14:07+01:00\"}\n", "x"),
              RecordingKind::jsonLines);
    // The second head is split after \x7f because a hex escape runs on over hex digits and would
    // swallow the E. Its length is given as 7, the bytes it holds.
    const struct {
        std::string head;
        const char* says;
    } refused[] = {
        {"", "run.csv is empty: expected a trace CSV"},
        {std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7),
         "run.csv is no recording of this tool: expected"},
        {"time,phase\n", "is no recording"},
        {"A,S,2301,52\n", "is no recording"},
    };
    for (const auto& [head, says] : refused) {
        try {
            // Only the exception matters here. A head that is taken adds a failure without ending
            // the test, so the remaining heads are still tried.
            recordingKindOf(head, "run.csv");
            ADD_FAILURE() << "taken: " << head;
        } catch (const RecordingError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

TEST(Recording, ReadsEachKindAndSaysWhyOneCannotBeRead) {
    test::TemporaryFolder folder;
    std::ofstream(folder / "trace.csv")
        << traceOf(test::starFrame, morning()) << traceOf(test::deltaFrame, morning());
    // A readings CSV is read reading by reading: the second frame's phase2 row is damaged, so
    // none of its rows is taken.
    std::string second = readingsRows(decoded(test::starFrame), laterBy(morning(), 1));
    const std::size_t phase2 = second.find(",phase2,");
    second.replace(second.find(',', phase2 + 14), 1, ",2x");
    std::ofstream(folder / "readings.csv")
        << readingsHeader << readingsRows(decoded(test::deltaFrame), morning()) << second;
    std::vector<StoredReading> taken;
    const auto take = [&](const StoredReading& reading) { taken.push_back(reading); };
    const RecordingContent trace = readRecording(folder / "trace.csv", take);
    EXPECT_EQ(trace.kind, RecordingKind::traceCsv);
    EXPECT_EQ(trace.readings, 2u);
    EXPECT_EQ(taken.back(), storedReadingOf(decoded(test::deltaFrame), morning()));
    const RecordingContent readings = readRecording(folder / "readings.csv", take);
    EXPECT_EQ(readings.kind, RecordingKind::readingsCsv);
    EXPECT_EQ(readings.readings, 1u);
    EXPECT_EQ(taken.back(), storedReadingOf(decoded(test::deltaFrame), morning()));
    EXPECT_EQ(readings.unreadable.count, 4u);
    EXPECT_EQ(readings.unreadable.firstLine, 6u);
    EXPECT_TRUE(readings.unreadable.firstReason.starts_with("line 7: "))
        << readings.unreadable.firstReason;

    {
        TraceJournal journal(folder / "run.ktrace", morning());
        journal.append(tracedLines(test::bytesOf(test::starFrame)), morning());
        std::string cut = test::deltaFrame;
        journal.append(tracedLines(test::bytesOf(cut.erase(cut.rfind('T')))), morning());
        journal.append(tracedLines(test::bytesOf(test::deltaFrame)), laterBy(morning(), 1));
    }
    const RecordingContent run = readRecording(folder / "run.ktrace", take);
    EXPECT_EQ(run.kind, RecordingKind::journal);
    EXPECT_EQ(run.readings, 2u);
    EXPECT_EQ(taken.back(), storedReadingOf(decoded(test::deltaFrame), laterBy(morning(), 1)));
    EXPECT_EQ(run.unreadable.count, 1u);  // the frame cut before its sum line, as live
    EXPECT_TRUE(run.unreadable.firstReason.starts_with("frame 2: ")) << run.unreadable.firstReason;

    for (const auto& [file, says] :
         {std::pair{folder.path(), "is a folder"},
          std::pair{folder / "missing.csv", "missing.csv cannot be read: No such file"}}) {
        try {
            readRecording(file, take);
            ADD_FAILURE() << file;
        } catch (const RecordingError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

// A reading of a file gives the screens the records they were given live: a frame with values
// that go negative, a delta frame whose second line has no powers, the sum line.
TEST(RecordingReview, AReadingGivesBackTheRecordsOfItsFrame) {
    std::string oddDelta = test::deltaFrame;
    oddDelta.replace(oddDelta.find("4000"), 4, "3999");
    oddDelta.replace(oddDelta.find("B,D,4000,48,20,1050,-380,1045,-385,950,-80"), 42,
                     "B,D,4003,48,20,0,0,0,0,0,0");
    for (const std::string& frame : {test::starFrame, test::deltaFrame, oddDelta}) {
        const FrameRecords live = decoded(frame);
        EXPECT_EQ(recordsOfReading(storedReadingOf(live, morning())), live) << frame;
    }
}

// The screens' history at a reading of a recording is the one they had live at that reading.
TEST(RecordingReview, TheHistoryAtAReadingIsTheOneTheScreensHadLive) {
    test::TemporaryFolder folder;
    ReadingsStore store(folder / "readings");
    Phases live;
    std::vector<Phases> liveAt;
    for (int second = 0; second < 30; ++second) {
        std::string frame = second % 7 == 3 ? test::deltaFrame : test::starFrame;
        frame.replace(frame.find("52"), 2, std::to_string(10 + second));
        const LocalTime time = laterBy(morning(), second);
        const FrameRecords records = decoded(frame);
        saveFrame(live, records, time);
        liveAt.push_back(live);
        store.append(storedReadingOf(records, time));
    }
    const auto same = [](const Phases& a, const Phases& b) {
        const auto list = [](const auto& l) { return std::vector(l.begin(), l.end()); };
        return list(a.phase1) == list(b.phase1) && list(a.phase2) == list(b.phase2) &&
               list(a.phase3) == list(b.phase3) && list(a.sum) == list(b.sum) &&
               list(a.times) == list(b.times) && a.lastIndex == b.lastIndex;
    };
    for (const std::uint64_t index : {0u, 5u, 20u, 21u, 29u}) {
        EXPECT_TRUE(same(phasesEndingAt(store, index), liveAt[index])) << index;
    }
    EXPECT_THROW(phasesEndingAt(store, 30), std::out_of_range);
}

TEST(RecordingReview, AnOpenedRecordingHoldsItsReadingsUntilItGoes) {
    test::TemporaryFolder folder;
    std::ofstream(folder / "trace.csv")
        << traceOf(test::starFrame, morning()) << traceOf(test::deltaFrame, laterBy(morning(), 1));
    const std::string cut = test::starFrame.substr(0, test::starFrame.find('T'));
    std::ofstream(folder / "nothing.csv") << traceOf(cut, morning());
    OpeningProgress progress;
    {
        const OpenedRecording opened(folder / "trace.csv", progress);
        EXPECT_EQ(opened.store().size(), 2u);
        EXPECT_EQ(opened.store().at(1),
                  storedReadingOf(decoded(test::deltaFrame), laterBy(morning(), 1)));
        EXPECT_EQ(progress.readings.load(), 2u);
    }
    try {
        OpenedRecording(folder / "nothing.csv", progress);
        ADD_FAILURE() << "a file of no frame opened";
    } catch (const RecordingError& e) {
        EXPECT_NE(std::string(e.what()).find("nothing.csv holds no frame"), std::string::npos)
            << e.what();
    }
    progress.cancel = true;
    EXPECT_THROW(OpenedRecording(folder / "trace.csv", progress), RecordingCancelled);
}

// Files a user may open by mistake or that a crash or an editor left: each opens with what it
// holds whole, or is refused with a message that says why.
TEST(RecordingReview, EachBadFileGetsItsMessage) {
    test::TemporaryFolder folder;
    const std::string two =
        traceOf(test::starFrame, morning()) + traceOf(test::deltaFrame, laterBy(morning(), 1));
    std::string crlf;
    for (const char c : two) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    struct Case {
        const char* name;
        std::string content;
        std::uint64_t readings;  // 0: refused
        const char* says;        // in the refusal, or in the first unreadable line's reason
    };
    const std::vector<Case> cases = {
        {"empty.csv", "", 0, "empty.csv is empty: expected a trace CSV"},
        {"binary.csv",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10) +
             std::string(600, '\xff'),
         0, "binary.csv is no recording of this tool"},
        {"cut.csv", two + traceOf(test::starFrame, laterBy(morning(), 2)).substr(0, 150), 2,
         "line 11: the last line is cut"},
        {"long-line.csv",
         two + std::string(10 << 20, '7') + "\n" + traceOf(test::starFrame, laterBy(morning(), 2)),
         3, "line 9"},
        {"crlf.csv", crlf, 2, ""},
    };
    for (const Case& c : cases) {
        std::ofstream(folder / c.name, std::ios::binary) << c.content;
        OpeningProgress progress;
        try {
            const OpenedRecording opened(folder / c.name, progress);
            EXPECT_EQ(opened.store().size(), c.readings) << c.name;
            EXPECT_NE(opened.content().unreadable.firstReason.find(c.says), std::string::npos)
                << c.name << ": " << opened.content().unreadable.firstReason;
        } catch (const RecordingError& e) {
            EXPECT_EQ(c.readings, 0u) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // A file this user may not read, unless the system lets it read all (root).
    std::filesystem::permissions(folder / "crlf.csv", std::filesystem::perms::none);
    if (!std::ifstream(folder / "crlf.csv")) {
        OpeningProgress progress;
        try {
            OpenedRecording(folder / "crlf.csv", progress);
            ADD_FAILURE() << "a file that cannot be read opened";
        } catch (const RecordingError& e) {
            EXPECT_NE(std::string(e.what()).find("crlf.csv cannot be read (Permission denied)"),
                      std::string::npos)
                << e.what();
        }
    }
    // A file of 10 GB that holds nothing (sparse: no room taken) is refused from its first bytes.
    {
        std::ofstream sparse(folder / "sparse.csv", std::ios::binary);
        sparse.seekp((std::int64_t{10} << 30) - 1);
        sparse.put('\n');
    }
    OpeningProgress progress;
    EXPECT_THROW(OpenedRecording(folder / "sparse.csv", progress), RecordingError);
    EXPECT_EQ(progress.readings.load(), 0u);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What the Debug screen shows of an opened recording: the file's own lines (a journal's trace
// with its poll times), and for each reading the lines it came from, lines that could not be
// read lying between.
TEST(RecordingTrace, EachReadingNamesTheLinesItCameFrom) {
    test::TemporaryFolder folder;
    const LocalTime second = laterBy(morning(), 1);
    const std::string star = traceOf(test::starFrame, morning());
    const std::string delta = traceOf(test::deltaFrame, second);
    std::string damagedRow = readingsRows(decoded(test::starFrame), second);
    damagedRow.replace(damagedRow.find(",phase2,") + 14, 1, "x");
    const struct {
        const char* name;
        std::string text;
        std::vector<FileLines> readings;
    } cases[] = {
        {"trace.csv", star + "noise\n" + delta, {{0, 4}, {5, 4}}},
        {"crlf.csv",
         [&] {
             std::string crlf;
             for (const auto& line : linesOf(star + delta)) {
                 crlf += line + "\r\n";
             }
             return crlf;
         }(),
         {{0, 4}, {4, 4}}},
        {"readings.csv",
         std::string(readingsHeader) + readingsRows(decoded(test::deltaFrame), morning()) +
             damagedRow,
         {{1, 4}}},
        {"run.jsonl",
         jsonLinesOf(test::starFrame, morning()) + "{\"time\": 1\n" +
             jsonLinesOf(test::deltaFrame, second),
         {{0, 4}, {5, 4}}},
        // The last line without its line feed is shown, but its write never ended: its frame
        // is not read.
        {"cut.csv", (star + delta).substr(0, star.size() + delta.size() - 1), {{0, 4}}},
    };
    for (const auto& c : cases) {
        std::ofstream(folder / c.name, std::ios::binary) << c.text;
        OpeningProgress progress;
        const OpenedRecording opened(folder / c.name, progress);
        const RecordingTrace& trace = opened.trace();
        const std::vector<std::string> expected = linesOf(c.text);
        EXPECT_EQ(trace.lineCount(), expected.size()) << c.name;
        EXPECT_EQ(trace.lines(0, 100, TraceForm::timestamped), expected) << c.name;
        ASSERT_EQ(opened.content().readings, c.readings.size()) << c.name;
        for (std::size_t reading = 0; reading < c.readings.size(); ++reading) {
            EXPECT_EQ(trace.linesOf(reading), c.readings[reading]) << c.name << " " << reading;
        }
        EXPECT_EQ(trace.lines(3, 2, TraceForm::timestamped),
                  std::vector<std::string>(expected.begin() + 3, expected.begin() + 5))
            << c.name;
    }

    // A journal's trace is the one its run showed live; the frame that did not decode keeps its
    // lines there.
    {
        TraceJournal journal(folder / "run.ktrace", morning());
        journal.append(tracedLines(test::bytesOf(test::starFrame)), morning());
        std::string cut = test::deltaFrame;
        journal.append(tracedLines(test::bytesOf(cut.erase(cut.rfind('T')))), morning());
        journal.append(tracedLines(test::bytesOf(test::deltaFrame)), second);
    }
    OpeningProgress progress;
    const OpenedRecording run(folder / "run.ktrace", progress);
    const std::string expected =
        star + traceOf(test::deltaFrame.substr(0, test::deltaFrame.rfind('T')), morning()) + delta;
    EXPECT_EQ(run.trace().lines(0, 100, TraceForm::timestamped), linesOf(expected));
    EXPECT_EQ(run.trace().linesOf(0), (FileLines{0, 4}));
    EXPECT_EQ(run.trace().linesOf(1), (FileLines{7, 4}));
}

// A long journal's trace, read from any line, is the one the run's Debug screen showed.
TEST(RecordingTrace, AJournalIsReadFromAnyLineAsItsRunShowedIt) {
    test::TemporaryFolder folder;
    TraceJournal journal(folder / "run.ktrace", morning());
    std::string cut = test::deltaFrame;
    cut.erase(cut.rfind('T'));
    for (int frame = 0; frame < 300; ++frame) {
        const std::string& text = frame % 7 == 3 ? cut
                                  : frame % 2    ? test::deltaFrame
                                                 : test::starFrame;
        journal.append(tracedLines(test::bytesOf(text)), laterBy(morning(), frame / 3));
    }
    OpeningProgress progress;
    const OpenedRecording run(folder / "run.ktrace", progress);
    ASSERT_EQ(run.trace().lineCount(), journal.lineCount());
    for (const std::uint64_t first : {0u, 1u, 3u, 4u, 517u, 600u, 1150u}) {
        EXPECT_EQ(run.trace().lines(first, 9, TraceForm::timestamped),
                  journal.lines(first, 9, TraceForm::timestamped))
            << first;
    }
    const FileLines last = run.trace().linesOf(run.content().readings - 1);
    EXPECT_EQ(last.first + last.count, journal.lineCount());
}

// A line far longer than a frame's is shown only as far as a frame's line can be, without being
// read whole; the lines after it come as written.
// What a recording's trace CSV holds, written as the save writes it; nothing when it was stopped.
std::optional<std::string> savedTrace(const OpenedRecording& opened, std::uint64_t* lines,
                                      bool goOn = true) {
    std::string text;
    const std::optional<std::uint64_t> written = writeRecordingTrace(
        opened.file(), opened.content().kind, opened.trace().end(),
        [&text](std::string_view piece) { text += piece; }, [goOn](std::uint64_t) { return goOn; });
    if (!written) {
        return std::nullopt;
    }
    *lines = *written;
    return text;
}

// An opened trace CSV saves as it is, as far as it was read: what a recorder writes after the
// opening, shown by a reload only, is left out; a carriage return stays, a last line without its
// line feed is a line.
TEST(RecordingTrace, ATraceCsvSavesItsBytesAsFarAsItWasRead) {
    test::TemporaryFolder folder;
    const std::string star = traceOf(test::starFrame, morning());
    const std::string delta = traceOf(test::deltaFrame, laterBy(morning(), 1));
    std::string crlf;
    for (const auto& line : linesOf(star + delta)) {
        crlf += line + "\r\n";
    }
    const struct {
        const char* name;
        std::string text;
        std::uint64_t lines;
    } cases[] = {
        {"trace.csv", star + "noise\n" + delta, 9},
        {"crlf.csv", crlf, 8},
        {"cut.csv", (star + delta).substr(0, star.size() + delta.size() - 1), 8},
    };
    for (const auto& c : cases) {
        std::ofstream(folder / c.name, std::ios::binary) << c.text;
        OpeningProgress progress;
        const OpenedRecording opened(folder / c.name, progress);
        std::ofstream(folder / c.name, std::ios::binary | std::ios::app) << star;
        std::uint64_t lines = 0;
        EXPECT_EQ(savedTrace(opened, &lines), c.text) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(savedTrace(opened, &lines, false), std::nullopt) << c.name;
    }

    // Cut short since it was opened: said, never saved shorter.
    std::ofstream(folder / "shrunk.csv", std::ios::binary) << star << delta;
    OpeningProgress progress;
    const OpenedRecording shrunk(folder / "shrunk.csv", progress);
    std::filesystem::resize_file(folder / "shrunk.csv", star.size());
    std::uint64_t lines = 0;
    try {
        savedTrace(shrunk, &lines);
        ADD_FAILURE() << "a file cut short was saved";
    } catch (const RecordingError& e) {
        EXPECT_NE(std::string(e.what()).find("shrunk.csv is shorter than when it was opened"),
                  std::string::npos)
            << e.what();
    }
}

// A journal saves as its run's live save would have saved it then: every frame's lines with the
// poll times, the frame that did not decode too, and none of the records written since.
TEST(RecordingTrace, AJournalSavesAsItsRunWouldHave) {
    test::TemporaryFolder folder;
    const LocalTime second = laterBy(morning(), 1);
    std::string cut = test::deltaFrame;
    cut.erase(cut.rfind('T'));
    TraceJournal journal(folder / "run.ktrace", morning());
    journal.append(tracedLines(test::bytesOf(test::starFrame)), morning());
    journal.append(tracedLines(test::bytesOf(cut)), morning());
    journal.append(tracedLines(test::bytesOf(test::deltaFrame)), second);
    OpeningProgress progress;
    const OpenedRecording run(folder / "run.ktrace", progress);
    journal.append(tracedLines(test::bytesOf(test::starFrame)), laterBy(morning(), 2));
    std::uint64_t lines = 0;
    EXPECT_EQ(savedTrace(run, &lines), traceOf(test::starFrame, morning()) +
                                           traceOf(cut, morning()) +
                                           traceOf(test::deltaFrame, second));
    EXPECT_EQ(lines, 11u);
    EXPECT_EQ(savedTrace(run, &lines, false), std::nullopt);
}

// A readings CSV and JSON lines keep decoded values: no trace is made up from them.
TEST(RecordingTrace, ReadingsAndJsonLinesHaveNoTraceToSave) {
    test::TemporaryFolder folder;
    const struct {
        const char* name;
        std::string text;
        RecordingKind kind;
    } cases[] = {
        {"readings.csv",
         std::string(readingsHeader) + readingsRows(decoded(test::starFrame), morning()),
         RecordingKind::readingsCsv},
        {"run.jsonl", jsonLinesOf(test::starFrame, morning()), RecordingKind::jsonLines},
    };
    for (const auto& c : cases) {
        std::ofstream(folder / c.name, std::ios::binary) << c.text;
        OpeningProgress progress;
        const OpenedRecording opened(folder / c.name, progress);
        std::uint64_t lines = 0;
        try {
            savedTrace(opened, &lines);
            ADD_FAILURE() << c.name << " was saved as a trace";
        } catch (const RecordingError& e) {
            EXPECT_EQ(e.what(), noDeviceLinesText(c.kind, c.name)) << c.name;
        }
    }
}

TEST(RecordingTrace, ALineOfTenMegabytesIsShownCut) {
    test::TemporaryFolder folder;
    const std::string star = traceOf(test::starFrame, morning());
    std::ofstream(folder / "long.csv", std::ios::binary)
        << star << std::string(10'000'000, '7') << "\n"
        << star;
    OpeningProgress progress;
    const OpenedRecording opened(folder / "long.csv", progress);
    const RecordingTrace& trace = opened.trace();
    EXPECT_EQ(trace.longestLine(TraceForm::timestamped), longestRecordingLine);
    const auto lines = trace.lines(3, 3, TraceForm::timestamped);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string(longestRecordingLine, '7'));
    EXPECT_EQ(lines[2], linesOf(star)[0]);
    EXPECT_EQ(trace.linesOf(1), (FileLines{5, 4}));
}

}  // namespace
}  // namespace kelvaro
