// What the start does with journals that runs left behind: offered, saved, discarded, kept for
// later, and the oldest removed over the limit.
#include <QtTest>

#include <filesystem>
#include <fstream>

#include "acquisition/trace_journal.h"
#include "frames_text.h"
#include "run_journal.h"
#include "store/run_readings.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

namespace {

// Every appended frame carries this time, whatever minute its journal started in, so a run's start
// (09:10) and its frames' time (09:14) can be told apart in the results.
constexpr LocalTime runStart{2026, 12, 17, 9, 14, 5};

// A journal that a run left, with that many frames.
std::filesystem::path leftBehind(const QTemporaryDir& folder, int minute, int frames) {
    // Both the start time and the last number vary with the minute: minute 10 gives 09:10:05 and
    // 110, minute 11 gives 09:11:05 and 111. Tests that need several journals in one folder
    // therefore pass different minutes.
    const auto path =
        journalPathFor(folder.path().toStdString(), {2026, 12, 17, 9, minute, 5}, 100 + minute);
    // The journal object ends with this function, so by the time a test offers the path only the
    // file remains, as after a run that has ended.
    TraceJournal journal(path, {2026, 12, 17, 9, minute, 5});
    const std::string_view frame = test::starFrameText;
    for (int i = 0; i < frames; ++i) {
        journal.append(
            tracedLines({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()}),
            runStart);
    }
    return path;
}

}  // namespace

class RunJournalTest : public QObject {
    Q_OBJECT

  private slots:
    void eachChoiceDoesWhatItSays() {
        QTemporaryDir folder;
        const auto saved = leftBehind(folder, 10, 2);
        const auto discarded = leftBehind(folder, 11, 1);
        const auto later = leftBehind(folder, 12, 3);
        const auto empty = leftBehind(folder, 13, 0);
        test::TestDownloadsFolder downloads;
        QStringList asked;
        QStringList told;
        QStringList notRemovable;
        const auto outcomes =
            offerUnsavedTraces(folder.path().toStdString(), downloads.path(),
                               {[&](const QString& text) {
                                    asked << text;
                                    return std::array{UnsavedChoice::save, UnsavedChoice::discard,
                                                      UnsavedChoice::later}[asked.size() - 1];
                                },
                                [&](const QString& text) { told << text; }},
                               notRemovable);
        QCOMPARE(asked, QStringList({
                            "The trace of the run of 2026-12-17 09:10 (2 frames) was not saved.",
                            "The trace of the run of 2026-12-17 09:11 (1 frame) was not saved.",
                            "The trace of the run of 2026-12-17 09:12 (3 frames) was not saved.",
                        }));  // the empty one goes without asking
        QVERIFY(told.isEmpty());
        QVERIFY(notRemovable.isEmpty());
        QCOMPARE(outcomes.size(), std::size_t{1});
        QVERIFY(outcomes.front().saved);
        const QString csv =
            test::native(downloads.path() + "/documentsKelvaro/kelvaroData-2026-12-17 09.10.csv");
        QCOMPARE(outcomes.front().path, csv);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count('\n'), 8);
        for (const auto& [path, kept] : {std::pair{saved, false}, std::pair{discarded, false},
                                         std::pair{later, true}, std::pair{empty, false}}) {
            QCOMPARE(std::filesystem::exists(path), kept);
        }
    }

    // The readings stores that crashed runs left go: each can be made again from its journal,
    // which stays until the user chooses.
    void leftoverReadingsStoresGo() {
        QTemporaryDir folder;
        const auto journal = leftBehind(folder, 10, 2);
        const auto beside = readingsPathFor(journal);
        // Unlike the store beside the journal, this one has no journal of its own name in the
        // folder, and it must go as well.
        const auto orphan = std::filesystem::path(folder.path().toStdString()) / "gone.readings";
        for (const auto& path : {beside, orphan}) {
            // The temporary stream closes at the end of the statement, so both files are complete
            // before the offer looks at the folder.
            std::ofstream(path) << "readings";
        }
        QStringList notRemovable;
        offerUnsavedTraces(
            folder.path().toStdString(), QString(),
            {[](const QString&) { return UnsavedChoice::later; }, [](const QString&) {}},
            notRemovable);
        QVERIFY(std::filesystem::exists(journal));
        QVERIFY(!std::filesystem::exists(beside));
        QVERIFY(!std::filesystem::exists(orphan));
    }

    // "Open" hands the journal to the window to look at, and keeps it to be offered again.
    void openLooksAtTheJournalAndKeepsIt() {
        QTemporaryDir folder;
        const auto journal = leftBehind(folder, 10, 2);
        QStringList notRemovable;
        std::vector<std::filesystem::path> opened;
        offerUnsavedTraces(
            folder.path().toStdString(), QString(),
            {[](const QString&) { return UnsavedChoice::open; }, [](const QString&) {},
             [&](const std::filesystem::path& path) { opened.push_back(path); }},
            notRemovable);
        QCOMPARE(opened, std::vector<std::filesystem::path>{journal});
        QVERIFY(std::filesystem::exists(journal));
    }

    // A save that cannot be made keeps the journal for the next start.
    void aFailedSaveKeepsTheJournal() {
        QTemporaryDir folder;
        const auto journal = leftBehind(folder, 10, 2);
        QStringList notRemovable;
        const auto outcomes = offerUnsavedTraces(
            folder.path().toStdString(), QString(),
            {[](const QString&) { return UnsavedChoice::save; }, [](const QString&) {}},
            notRemovable);
        // A failed save is still reported as an outcome, with saved false and the reason in its
        // message.
        QCOMPARE(outcomes.size(), std::size_t{1});
        QVERIFY(!outcomes.front().saved);
        QCOMPARE(outcomes.front().message,
                 QString("Could not save the trace: this system has no Downloads folder"));
        QVERIFY(std::filesystem::exists(journal));
    }

    // A journal that cannot be made: the window works on and the trace says why.
    void aJournalFolderThatCannotBeMadeIsSaid() {
        QTemporaryDir folder;
        // A plain file already holding the name makes creating the folder fail whatever rights the
        // user running the test has.
        QFile blocker(folder.filePath("traces"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
        blocker.close();
        TempoData trace;
        startRunJournal(trace, folder.filePath("traces").toStdString(), runStart);
        QVERIFY(!trace.journal());
        // QVERIFY returns from the test when it fails, so the reason is dereferenced below only
        // when there is one.
        QVERIFY(trace.notKept());
        QVERIFY2(trace.notKept()->find("cannot be created") != std::string::npos,
                 trace.notKept()->c_str());
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::RunJournalTest>(argc, argv);
}

#include "run_journal_test.moc"
