/*
 * Checks the history of records kept for the three phases and their sum, and the records shared by
 * the whole process. Whole frames go in through saveThreePhasesData and single records through
 * saveDataIntoClass, whose last argument picks the list. The records are numbered in timingSec, so
 * the tests can tell which ones were dropped and that the rest kept their order.
 */
#include "classes/phases.h"

#include <gtest/gtest.h>

#include "acquisition/frame_parser.h"
#include "acquisition/trace.h"
#include "classes/serialport_selected.h"
#include "classes/tempo_data.h"
#include "frames.h"
#include "temporary_folder.h"

namespace kelvaro {
namespace {

TEST(Phases, StartsEmptyWithLastIndexMinusOne) {
    const Phases phases;
    EXPECT_TRUE(phases.phase1.empty() && phases.phase2.empty() && phases.phase3.empty() &&
                phases.sum.empty());
    EXPECT_EQ(phases.lastIndex, -1);
}

// A star frame whose four lines carry window as their averaging window.
std::string frameNumbered(int window) {
    std::string frame;
    for (const char* line : {"A", "B", "C", "T"}) {
        // window is the twelfth field of the line and comes back as timingSec.
        frame += std::string(line) + ",S,2301,52,-15,1150,-300,1140,-310,987,-78," +
                 std::to_string(window) + "\n";
    }
    return frame;
}

TEST(Phases, KeepsAtMostTwentyOneEntriesAndDropsTheOldestOfAllFourLists) {
    Phases phases;
    for (int frame = 0; frame < 21; ++frame) {
        saveThreePhasesData(phases, test::bytesOf(frameNumbered(frame)));
    }
    EXPECT_EQ(phases.lastIndex, 20);

    // Frames 0 to 20 have filled the lists, so this one pushes out frame 0 and leaves 1 to 21.
    saveThreePhasesData(phases, test::bytesOf(frameNumbered(21)));

    EXPECT_EQ(phases.lastIndex, 20);
    for (const auto* list : {&phases.phase1, &phases.phase2, &phases.phase3, &phases.sum}) {
        ASSERT_EQ(list->size(), 21u);
        EXPECT_EQ(list->front().timingSec, 1);
        EXPECT_EQ(list->back().timingSec, 21);
        std::int64_t expected = 1;
        for (const Phase& record : *list) {
            EXPECT_EQ(record.timingSec, expected++);
        }
    }
}

// Whatever the lines, no list grows past 21 entries: a list that some failed frames left
// longer than phase1 still drops its oldest entry before taking a new one.
TEST(Phases, NoListEverHoldsMoreThanTwentyOneEntries) {
    Phases phases;
    for (int i = 0; i < 50; ++i) {
        Phase record;
        record.timingSec = i;
        // 4 picks sum. phase1 stays empty throughout, so the limit must follow the length of sum
        // itself: of the records 0 to 49, the last 21 are 29 to 49.
        saveDataIntoClass(phases, record, 4);
    }
    ASSERT_EQ(phases.sum.size(), 21u);
    EXPECT_EQ(phases.sum.front().timingSec, 29);
    EXPECT_EQ(phases.sum.back().timingSec, 49);
    EXPECT_EQ(phases.sum.at(20).timingSec, 49);
    EXPECT_THROW((void)phases.sum.at(21), std::out_of_range);
}

TEST(Phases, DepthRuleLeavesAnEmptyListAlone) {
    Phases phases;
    // Sets up by hand a state where lastIndex says the lists are full while only phase1 holds
    // anything. Making room must not take an entry from an empty list.
    phases.lastIndex = 20;
    for (int i = 0; i < 21; ++i) {
        phases.phase1.push_back(Phase{});
    }
    saveDataIntoClass(phases, Phase{}, 1);
    EXPECT_EQ(phases.phase1.size(), 21u);
    EXPECT_TRUE(phases.phase2.empty());
}

TEST(ProcessWideRecords, EveryRequestReturnsTheSameInstance) {
    // Text appended through one request is read through another.
    test::TemporaryFolder folder;
    TempoData& trace = TempoData::instance();
    trace.keepIn(folder / "run.ktrace", {2024, 5, 2, 14, 3, 7});
    saveDataIntoTempoClass(trace, test::bytesOf("A,S\n"), {2024, 5, 2, 14, 3, 7});
    EXPECT_EQ(&TempoData::instance(), &trace);
    EXPECT_EQ(TempoData::instance().rawText(), "A,S\n");
    // The instance outlives this test, so the run is ended before the folder object it was kept in
    // goes out of scope.
    trace.endRun();
    EXPECT_EQ(&SerialportSelected::instance(), &SerialportSelected::instance());
    const auto& selected = SerialportSelected::instance();
    // These start values hold as long as nothing earlier in the process has changed the shared
    // instance.
    EXPECT_FALSE(selected.port);
    EXPECT_FALSE(selected.isConnected);
    EXPECT_EQ(selected.periodSeconds, 1);
    EXPECT_EQ(selected.connectedPort(), nullptr);
}

}  // namespace
}  // namespace kelvaro
