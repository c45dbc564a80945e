#include "classes/phases.h"

#include <gtest/gtest.h>

#include "acquisition/frame_parser.h"
#include "classes/serialport_selected.h"
#include "classes/tempo_data.h"
#include "frames.h"

namespace kelvaro {
namespace {

TEST(Phases, StartsEmptyWithLastIndexMinusOne) {
    const Phases phases;
    EXPECT_TRUE(phases.phase1.empty() && phases.phase2.empty() && phases.phase3.empty() &&
                phases.sum.empty());
    EXPECT_EQ(phases.lastIndex, -1);
}

Phases afterFrames(int count) {
    Phases phases;
    for (int i = 0; i < count; ++i) {
        saveThreePhasesData(phases, test::bytesOf(test::starFrame));
    }
    return phases;
}

TEST(Phases, KeepsAtMostTwentyOneEntriesAndDropsTheOldestOfAllFourLists) {
    Phases phases = afterFrames(21);
    EXPECT_EQ(phases.lastIndex, 20);
    phases.phase1.front().timingSec = 1;
    phases.phase2.front().timingSec = 2;
    phases.sum[1].timingSec = 42;

    saveThreePhasesData(phases, test::bytesOf(test::starFrame));

    EXPECT_EQ(phases.lastIndex, 20);
    for (const auto* list : {&phases.phase1, &phases.phase2, &phases.phase3, &phases.sum}) {
        EXPECT_EQ(list->size(), 21u);
        EXPECT_EQ(list->front().timingSec, list == &phases.sum ? 42 : 10);
    }
}

TEST(Phases, DepthRuleLeavesAnEmptyListAlone) {
    Phases phases;
    phases.lastIndex = 20;
    for (int i = 0; i < 21; ++i) {
        phases.phase1.push_back(Phase{});
    }
    saveDataIntoClass(phases, Phase{}, 1);
    EXPECT_EQ(phases.phase1.size(), 21u);
    EXPECT_TRUE(phases.phase2.empty());
}

TEST(ProcessWideRecords, EveryRequestReturnsTheSameInstance) {
    TempoData::instance().rawText += "A,S\n";
    EXPECT_EQ(TempoData::instance().rawText, "A,S\n");
    EXPECT_EQ(&SerialportSelected::instance(), &SerialportSelected::instance());
    const auto& selected = SerialportSelected::instance();
    EXPECT_FALSE(selected.port);
    EXPECT_FALSE(selected.isConnected);
    EXPECT_EQ(selected.periodSeconds, 1);
    EXPECT_EQ(selected.connectedPort(), nullptr);
}

}  // namespace
}  // namespace kelvaro
