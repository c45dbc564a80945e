// A journal damaged on the disk loses only its damaged records: reading checks each record and
// goes on at the next one that checks, and the offer says how many were skipped.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "acquisition/journal_export.h"
#include "acquisition/trace_journal.h"
#include "acquisition/trace_journals.h"
#include "frames.h"
#include "recordings/recording_readings.h"
#include "temporary_folder.h"
#include "views/review_texts.h"

namespace kelvaro {
namespace {

constexpr LocalTime runStart{2026, 12, 17, 22, 11, 0, 60};
constexpr int framesWritten = 1004;
// Lies in the middle of the run, so there are 500 good records before the damage and 503 after it.
constexpr std::uint64_t damagedFrame = 500;

// Frame n of the run: its first voltage says n, so a line read back says which frame it was.
std::string frame(int n) {
    std::string text = test::starFrame;
    const std::string voltage = std::to_string(100000 + n);
    text.replace(2 + 2, 4, voltage.substr(2));
    return text;
}

// Writes a complete journal into a folder of its own and gives the tests access to its raw bytes.
// The folder is declared before the path that is built from it, and it lives as long as the
// journal is needed.
struct Journal {
    test::TemporaryFolder folder;
    std::filesystem::path path = folder / "run.ktrace";
    std::uint64_t recordSize = 0;

    Journal() {
        // This writer is gone when the constructor ends, so the tests find a closed file. The
        // variable does not hide the namespace of the same name, since only namespaces and types
        // are looked up before "::".
        TraceJournal journal(path, runStart);
        for (int n = 0; n < framesWritten; ++n) {
            journal.append(tracedLines(test::bytesOf(frame(n))),
                           {2026, 12, 17, 22, 11, n % 60, 60});
        }
        // Divides without remainder because all records have the same length.
        recordSize = (journal.end() - journal::headerSize) / framesWritten;
    }
    // Inside a record the marker is at 0, the length at 10 and the text at 18; the damages below
    // count from there.
    std::uint64_t recordAt(std::uint64_t n) const { return journal::headerSize + n * recordSize; }
    // Binary mode keeps the bytes as they are on the disk, and the empty braces stand for the end
    // of the stream. The result owns its bytes, so a case can change them freely.
    std::string bytes() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Replaces the whole file, so a shortened journal leaves no old tail. The unnamed stream is
    // closed at the end of the statement, before anything reads the file back.
    void write(const std::string& bytes) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Joins the pieces in the order they arrive, so the checks do not depend on how the export
    // divides its text. The second callback answers true every time.
    std::string exported() const {
        std::string text;
        writeTimestampedText(
            path, UINT64_MAX, [&](std::string_view piece) { text += piece; },
            [](std::uint64_t) { return true; });
        return text;
    }
};

struct Damage {
    const char* name;
    std::function<void(std::string& bytes, const Journal& journal)> make;
    std::uint64_t framesRead;
    // Counts damaged stretches, not lost frames: neighbouring bad records count once.
    std::uint64_t damaged;
    bool headerKept;
};

TEST(JournalDamage, OnlyTheDamagedRecordsAreLostAndTheOfferSaysSo) {
    const auto middle = [](const Journal& j) { return j.recordAt(damagedFrame); };
    const Damage cases[] = {
        {"cut short mid-record",
         [&](std::string& b, const Journal& j) { b.erase(middle(j) + 30, j.recordSize / 2); },
         framesWritten - 1, 1, true},
        {"marker zeroed", [&](std::string& b, const Journal& j) { b[middle(j)] = 0; },
         framesWritten - 1, 1, true},
        {"length far too large",
         [&](std::string& b, const Journal& j) {
             b.replace(middle(j) + 10, 4, "\xFF\xFF\xFF\xFF");
         },
         framesWritten - 1, 1, true},
        {"length reaching the end of the file",
         [&](std::string& b, const Journal& j) {
             const auto rest = static_cast<std::uint32_t>(b.size() - middle(j) - 18);
             for (int i = 0; i < 4; ++i) {
                 b[middle(j) + 10 + i] = static_cast<char>((rest >> (8 * i)) & 0xFF);
             }
         },
         framesWritten - 1, 1, true},
        {"a line feed turned into a letter",
         [&](std::string& b, const Journal& j) { b[b.find('\n', middle(j) + 18)] = 'x'; },
         framesWritten - 1, 1, true},
        {"a flipped digit", [&](std::string& b, const Journal& j) { b[middle(j) + 18 + 5] ^= 1; },
         framesWritten - 1, 1, true},
        {"a byte 0xB0 in a line",
         [&](std::string& b, const Journal& j) { b[middle(j) + 18 + 9] = '\xB0'; },
         framesWritten - 1, 1, true},
        {"two damaged stretches",
         [&](std::string& b, const Journal& j) {
             b[j.recordAt(10)] = 0;
             b[j.recordAt(11) + 20] ^= 4;
             b[middle(j) + 25] = '\n';
         },
         framesWritten - 3, 2, true},
        {"the last record cut by a crash",
         [](std::string& b, const Journal&) { b.resize(b.size() - 7); }, framesWritten - 1, 1,
         true},
        {"a damaged header", [](std::string& b, const Journal&) { b[3] = 'x'; }, framesWritten, 1,
         false},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        const Journal journal;
        std::string bytes = journal.bytes();
        damage.make(bytes, journal);
        journal.write(bytes);

        const JournalSummary summary = summarizeJournal(journal.path);
        EXPECT_EQ(summary.frames, damage.framesRead);
        EXPECT_EQ(summary.damaged, damage.damaged);
        // A damaged header loses the run's start: the first frame's time stands for it.
        const LocalTime firstFrame{2026, 12, 17, 22, 11, 0, 60};
        EXPECT_EQ(summary.runStart, damage.headerKept ? runStart : firstFrame);
        EXPECT_EQ(fateOf(summary), LeftoverFate::offer);

        // What is read is whole frames as they were written, in order; the damaged ones are not
        // there, not even in part.
        const std::string text = journal.exported();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                  static_cast<std::ptrdiff_t>(4 * damage.framesRead));
        EXPECT_EQ(text.find('\xB0'), std::string::npos);
        EXPECT_EQ(text.find('\xFF'), std::string::npos);
        EXPECT_NE(text.find(", A,S," + std::to_string(100000 + damagedFrame + 1).substr(2)),
                  std::string::npos)
            << "the records after the damage are read";

        // Opened for review, the same frames are read and the banner counts what the offer
        // counts, in its words.
        std::uint64_t readings = 0;
        const RecordingContent content =
            readRecording(journal.path, [&](const StoredReading&) { ++readings; });
        EXPECT_EQ(readings, damage.framesRead);
        EXPECT_EQ(content.damagedRecords, damage.damaged);
        EXPECT_TRUE(
            recordingBanner(content).ends_with(" \u00B7 " + damagedRecordsText(damage.damaged)))
            << recordingBanner(content);
    }
}

TEST(JournalDamage, AWholeJournalOpensWithNoBanner) {
    const Journal journal;
    const RecordingContent content = readRecording(journal.path, [](const StoredReading&) {});
    EXPECT_EQ(content.readings, static_cast<std::uint64_t>(framesWritten));
    EXPECT_EQ(content.damagedRecords, 0u);
    EXPECT_EQ(recordingBanner(content).find("damaged"), std::string::npos);
}

TEST(JournalDamage, TheOfferCountsTheDamagedRecords) {
    EXPECT_EQ(unsavedTraceText({{2026, 12, 17, 9, 14, 5}, 3412, 2}),
              "The trace of the run of 2026-12-17 09:14 (3,412 frames, 2 damaged records skipped) "
              "was not saved.");
    EXPECT_EQ(unsavedTraceText({{2026, 12, 17, 9, 14, 5}, 1, 1}),
              "The trace of the run of 2026-12-17 09:14 (1 frame, 1 damaged record skipped) was "
              "not saved.");
    EXPECT_EQ(damagedRecordsText(1), "1 damaged record skipped");
    EXPECT_EQ(damagedRecordsText(1204), "1,204 damaged records skipped");
}

// What a start does with a journal of each kind: an empty one goes without asking, one of which
// nothing can be read is moved aside.
TEST(JournalDamage, EmptyAndUnreadableJournalsAreNotOffered) {
    test::TemporaryFolder folder;
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return summarizeJournal(folder / name);
    };
    EXPECT_EQ(fateOf(write("empty.ktrace", "")), LeftoverFate::remove);
    EXPECT_EQ(fateOf(write("header.ktrace", journal::header(runStart))), LeftoverFate::remove);
    // This is the byte that starts a record in the first format, so every position looks like a
    // beginning, yet none leads to a readable record. The file has content, so it is moved and not
    // deleted.
    const JournalSummary noise = write("noise.ktrace", std::string(5000, '\xFF'));
    EXPECT_EQ(noise.frames, 0u);
    EXPECT_EQ(fateOf(noise), LeftoverFate::moveAside);

    // The file keeps its name in a subfolder "damaged" beside it, and the new path is returned.
    const auto moved = moveAside(folder / "noise.ktrace");
    EXPECT_EQ(moved, folder / "damaged" / "noise.ktrace");
    EXPECT_TRUE(std::filesystem::exists(moved));
    EXPECT_FALSE(std::filesystem::exists(folder / "noise.ktrace"));
}

// The journals of the earlier version, without checksums, are still read.
TEST(JournalDamage, AJournalOfTheFirstFormatIsStillRead) {
    test::TemporaryFolder folder;
    std::string bytes(journal::firstMagic);
    // The size is passed because the bytes contain zeros, at which a plain literal would end.
    bytes += std::string("\xEA\x07\x0C\x11\x16\x0B\x00\x3C\x00", 9);  // 2026-12-17 22:11:00 +60
    for (int n = 0; n < 3; ++n) {
        const std::string lines = frame(n);
        bytes += '\xFF';
        // n serves as the seconds, so the three records are one second apart.
        bytes += std::string("\xEA\x07\x0C\x11\x16\x0B", 6) + static_cast<char>(n) +
                 std::string("\x3C\x00", 2);
        // In this format the text follows the length directly, with nothing in between to check it
        // by.
        const auto length = static_cast<std::uint32_t>(lines.size());
        for (int i = 0; i < 4; ++i) {
            bytes += static_cast<char>((length >> (8 * i)) & 0xFF);
        }
        bytes += lines;
    }
    std::ofstream(folder / "old.ktrace", std::ios::binary) << bytes;
    const JournalSummary summary = summarizeJournal(folder / "old.ktrace");
    EXPECT_EQ(summary.runStart, runStart);
    EXPECT_EQ(summary.frames, 3u);
    // A record without a checksum counts as whole, not as damaged.
    EXPECT_EQ(summary.damaged, 0u);
}

}  // namespace
}  // namespace kelvaro
