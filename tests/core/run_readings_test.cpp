// The run's readings store fed live by the acquisition equals the one made again from the
// run's journal: a store lost in a crash loses nothing that the journal kept.
#include <gtest/gtest.h>

#include <algorithm>

#include "acquisition/acquisition_loop.h"
#include "classes/tempo_data.h"
#include "frames_text.h"
#include "store/run_readings.h"
#include "temporary_folder.h"

namespace kelvaro {
namespace {

class QueuePort : public PollPort {
  public:
    std::string waiting;
    int inputWaiting() override { return static_cast<int>(waiting.size()); }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override {
        const std::size_t count = std::min(into.size(), waiting.size());
        std::copy_n(waiting.begin(), count, into.begin());
        waiting.erase(0, count);
        return count;
    }
};

// The frame with its first voltage moved by step tenths, so that every reading differs.
std::string frameWithVoltage(const char* frame, int step) {
    std::string text = frame;
    const std::size_t start = 4;
    const int voltage = std::stoi(text.substr(start, 4)) + step % 200;
    return text.replace(start, 4, std::to_string(voltage));
}

TEST(RunReadings, TheStoreMadeFromTheJournalEqualsTheOneFedLive) {
    test::TemporaryFolder folder;
    TempoData trace;
    trace.keepIn(folder / "run.ktrace", {2026, 12, 17, 9, 0, 0, 60});
    Phases phases;
    FixedClock clock({2026, 12, 17, 9, 0, 0, 60});
    AcquisitionLoop loop(phases, trace, clock);
    RunReadings live;
    live.keepIn(readingsPathFor(trace.journal()->path()));
    loop.setListener(&live);
    QueuePort port;
    for (int second = 0; second < 700; ++second) {
        clock.set(laterBy({2026, 12, 17, 9, 0, 0, 60}, second), second * 1000);
        // Star, then delta wiring; a frame that makes no sense now and then, and two frames in
        // some reads.
        port.waiting =
            frameWithVoltage(second < 400 ? test::starFrameText : test::deltaFrameText, second);
        if (second % 97 == 0) {
            port.waiting +=
                "A,S,23x1,52,-15,1150,-300,1140,-310,987,-78,10\n"
                "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
                "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
                "T,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n";
        }
        if (second % 50 == 0) {
            port.waiting += frameWithVoltage(test::starFrameText, second + 1);
        }
        loop.readingDataFromComPort(&port);
    }
    ASSERT_TRUE(live.store() != nullptr);
    ASSERT_FALSE(live.notKept());
    const ReadingsStore& fed = *live.store();
    EXPECT_EQ(fed.size(), 714u);  // 700 and one more every 50 s; the bad frames are left out

    const auto rebuilt = storeFromJournal(trace.journal()->path(), folder / "rebuilt.readings");
    ASSERT_EQ(rebuilt->size(), fed.size());
    for (std::uint64_t i = 0; i < fed.size(); ++i) {
        ASSERT_EQ(rebuilt->at(i), fed.at(i)) << "reading " << i;
    }
    const std::vector<std::size_t> series = {seriesIndex({0, 0}), seriesIndex({2, 3})};
    EXPECT_EQ(rebuilt->columns(series, fed.firstTime(), fed.lastTime() + 1, 37),
              fed.columns(series, fed.firstTime(), fed.lastTime() + 1, 37));
    EXPECT_EQ(fed.at(0).value({0, 0}), 2301);
    EXPECT_EQ(fed.at(fed.size() - 1).value({0, 3}), 4000 + 699 % 200);

    live.endRun();
    EXPECT_FALSE(std::filesystem::exists(readingsPathFor(trace.journal()->path())));
    trace.endRun();
}

TEST(RunReadings, AStoreThatCannotBeMadeSaysWhyAndTakesNothing) {
    test::TemporaryFolder folder;
    RunReadings readings;
    readings.keepIn(folder / "missing" / "run.readings");
    EXPECT_EQ(readings.store(), nullptr);
    ASSERT_TRUE(readings.notKept());
    EXPECT_NE(readings.notKept()->find("run.readings"), std::string::npos) << *readings.notKept();
    FrameRecords records{};
    readings.frameStored(records, {});  // nothing to write to, nothing thrown
}

}  // namespace
}  // namespace kelvaro
