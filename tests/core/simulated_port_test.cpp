// The simulated device of "kelvaro-tool --simulated", read through the serial interfaces the
// acquisition reads any port through, on a clock the tests move.
#include "simulation/simulated_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/acquisition_driver.h"
#include "acquisition/acquisition_loop.h"
#include "acquisition/frame_parser.h"
#include "simulation/simulated_backend.h"
#include "simulation/wiring_name.h"
#include "views/connect_failure.h"

namespace kelvaro::sim {
namespace {

constexpr LocalTime switchedOn{2024, 5, 2, 14, 3, 7};

// The frames the meter of a seed writes, in the order a reader that misses none takes them.
std::vector<std::string> framesOf(Wiring wiring, int count) {
    FrameGenerator generator(wiring, SimulatedMeter::defaultPeriodMs, SimulatedMeter::defaultSeed);
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(generator.nextFrame());
    }
    return frames;
}

class SimulatedPortTest : public testing::TestWithParam<Wiring> {
  protected:
    void at(std::int64_t ms) { clock.set(laterBy(switchedOn, ms / 1000), ms); }

    // What waits, read as the acquisition reads: the count first, then as many bytes.
    std::string readWaiting() {
        const int waiting = port->inputWaiting();
        EXPECT_GE(waiting, 0);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(waiting, 0)));
        bytes.resize(port->nonblockingRead(bytes));
        return {bytes.begin(), bytes.end()};
    }

    FixedClock clock{switchedOn, 0};
    SimulatedBackend backend{GetParam(), clock};
    std::unique_ptr<Port> port = openConfiguredPort(backend, backend.portName(), {115200});
};

TEST_P(SimulatedPortTest, EachFrameArrivesWholeAtTheEndOfItsPeriod) {
    const auto frames = framesOf(GetParam(), 4);
    EXPECT_EQ(port->inputWaiting(), 0) << "the frame written as it was switched on went to nobody";
    at(999);
    EXPECT_EQ(readWaiting(), "");
    at(1000);
    EXPECT_EQ(port->inputWaiting(), static_cast<int>(frames[0].size()));
    EXPECT_EQ(readWaiting(), frames[0]);
    EXPECT_EQ(readWaiting(), "");
    at(3500);
    EXPECT_EQ(readWaiting(), frames[1] + frames[2]);
    at(4000);
    EXPECT_EQ(readWaiting(), frames[3]);
}

// A read smaller than what waits leaves the rest for the next, as a line does.
TEST_P(SimulatedPortTest, AShortReadLeavesTheRestWaiting) {
    const auto frames = framesOf(GetParam(), 1);
    at(1000);
    std::vector<std::uint8_t> head(10);
    ASSERT_EQ(port->nonblockingRead(head), 10u);
    EXPECT_EQ(std::string(head.begin(), head.end()), frames[0].substr(0, 10));
    EXPECT_EQ(readWaiting(), frames[0].substr(10));
}

// Collects the records of every frame the acquisition decodes whole.
struct StoredFrames : FrameListener {
    std::vector<FrameRecords> records;
    void frameStored(const FrameRecords& frame, const LocalTime&) override {
        records.push_back(frame);
    }
};

FrameRecords decoded(const std::string& frame) {
    FrameRecords records;
    decodeFrame(std::vector<std::uint8_t>(frame.begin(), frame.end()), records);
    return records;
}

// Read as the window reads it, every frame of a long run is decoded whole, in order, with
// nothing left over.
TEST_P(SimulatedPortTest, EveryFrameOfARunDecodesWhole) {
    constexpr int periods = 600;
    const auto frames = framesOf(GetParam(), periods);
    Phases phases;
    TraceText trace;
    StoredFrames stored;
    AcquisitionLoop loop(phases, trace, clock);
    loop.setListener(&stored);
    for (int period = 1; period <= periods; ++period) {
        at(period * 1000);
        loop.readingDataFromComPort(port.get());
        EXPECT_TRUE(loop.lastPoll().malformed.empty()) << loop.lastPoll().malformed.front().what();
    }
    ASSERT_EQ(stored.records.size(), static_cast<std::size_t>(periods));
    for (int i = 0; i < periods; ++i) {
        EXPECT_EQ(stored.records[i], decoded(frames[i])) << "frame " << i;
    }
    EXPECT_EQ(loop.rejected().total(), 0u);
    EXPECT_TRUE(loop.carry().empty());
    EXPECT_EQ(phases.sum.back().mode, std::string(1, wiringLetter(GetParam())));
}

// A reader that stops reading finds the buffer full, never more, however long it stayed away:
// the whole frames that came first, then one cut short where the buffer filled.
TEST_P(SimulatedPortTest, WhatWaitsStopsAtTheBufferAndTheFrameItCutIsNeverStored) {
    const auto frames = framesOf(GetParam(), 40);
    std::string kept;
    std::size_t whole = 0;
    while (kept.size() + frames[whole].size() <= SimulatedPort::bufferBytes) {
        kept += frames[whole++];
    }
    const std::string cut = frames[whole].substr(0, SimulatedPort::bufferBytes - kept.size());
    ASSERT_FALSE(cut.empty()) << "a buffer that ends on a frame's end shows no cut";

    constexpr std::int64_t away = std::int64_t{24} * 3600 * 1000;  // a day without a read
    at(away);
    EXPECT_EQ(port->inputWaiting(), static_cast<int>(SimulatedPort::bufferBytes));

    Phases phases;
    TraceText trace;
    AcquisitionLoop loop(phases, trace, clock, FramesTaken::every);
    loop.readingDataFromComPort(port.get());
    EXPECT_EQ(loop.framesStored(), whole);
    EXPECT_EQ(loop.carry().size(), cut.size()) << "the cut frame's start waits for its end";

    // The next frame to come is the one after the cut, whole: the cut frame makes no frame.
    at(away + 1000);
    loop.readingDataFromComPort(port.get());
    EXPECT_EQ(loop.framesStored(), whole + 1);
    EXPECT_TRUE(loop.lastPoll().malformed.empty());
    EXPECT_EQ(loop.rejected().total(), cut.size());
    EXPECT_EQ(loop.trameBuffer(),
              std::vector<std::uint8_t>(frames[whole + 1].begin(), frames[whole + 1].end()));
}

TEST_P(SimulatedPortTest, AClosedPortHoldsNothingAndOpensOnTheFramesToCome) {
    const auto frames = framesOf(GetParam(), 2);
    at(1000);
    ASSERT_GT(port->inputWaiting(), 0);
    EXPECT_TRUE(port->close());
    EXPECT_FALSE(port->close());
    const int closed = port->inputWaiting();
    EXPECT_LT(closed, 0);
    EXPECT_EQ(std::string(port->failureOf(closed).what()), backend.portName() + " is not open");
    std::vector<std::uint8_t> into(16);
    EXPECT_THROW(port->nonblockingRead(into), SerialPortError);
    EXPECT_THROW(port->configure({9600}), SerialPortError);

    at(5000);  // what comes while it is closed goes to nobody
    port->open();
    EXPECT_EQ(readWaiting(), "");
    at(5999);
    EXPECT_EQ(readWaiting(), "");
    at(6000);
    EXPECT_EQ(readWaiting(), frames[1]) << "the frame after the last one it held, whole";
}

// As a line held by one program: the window's own ports of it exclude each other too.
TEST_P(SimulatedPortTest, ASecondOpenIsRefusedAsAPortInUseUntilTheFirstCloses) {
    auto second = backend.portNamed(backend.portName());
    try {
        second->open();
        FAIL() << "opened twice";
    } catch (const SerialPortError& e) {
        EXPECT_TRUE(portInUse(e)) << e.what();
    }
    EXPECT_THROW(port->open(), SerialPortError) << "open already";
    port.reset();  // dropped open: it lets go as it goes
    EXPECT_NO_THROW(second->open());
}

INSTANTIATE_TEST_SUITE_P(EveryWiring, SimulatedPortTest,
                         testing::Values(Wiring::star, Wiring::delta, Wiring::mono),
                         [](const auto& info) { return std::string(wiringName(info.param)); });

TEST(SimulatedBackend, ListsItsOnePortAloneByAName) {
    const FixedClock clock{switchedOn, 0};
    SimulatedBackend backend(Wiring::delta, clock);
    EXPECT_EQ(backend.portNames(), std::vector<std::string>{"Simulated Kelvaro (delta)"});
    EXPECT_EQ(backend.portNamed("Simulated Kelvaro (delta)")->name(), "Simulated Kelvaro (delta)");
    try {
        backend.portNamed("/dev/ttyUSB0");
        FAIL() << "a port that is not there";
    } catch (const SerialPortError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "there is no port /dev/ttyUSB0, only Simulated Kelvaro (delta)");
    }
    EXPECT_EQ(simulatedPortName(Wiring::star), "Simulated Kelvaro (star)");
    EXPECT_EQ(simulatedPortName(Wiring::mono), "Simulated Kelvaro (mono)");
}

// The status line names the port, which says that what is read is simulated.
TEST(SimulatedBackend, TheWindowsAcquisitionSaysItReadsTheSimulatedDevice) {
    FixedClock clock{switchedOn, 0};
    SimulatedBackend backend(Wiring::delta, clock);
    SerialportSelected selected;
    selected.port = openConfiguredPort(backend, backend.portName(), {115200});
    selected.lineSettings.baudRate = 115200;
    selected.isConnected = true;
    selected.connections = 1;
    Phases phases;
    TraceText trace;
    AcquisitionLoop loop(phases, trace, clock);
    AcquisitionDriver driver(loop, selected, backend, clock);
    driver.tick();
    EXPECT_EQ(statusText(driver.status(), clock.steadyMs(), 1),
              "Connected to Simulated Kelvaro (delta) · waiting for the first frame");
    clock.set(laterBy(switchedOn, 1), 1000);
    driver.tick();
    EXPECT_EQ(statusText(driver.status(), clock.steadyMs(), 1),
              "Connected to Simulated Kelvaro (delta) · last frame 14:03:08");
    EXPECT_EQ(phases.phase1.back().mode, "D");
}

TEST(WiringName, NamesEachWiringAndRefusesAnyOtherName) {
    for (const Wiring wiring : {Wiring::star, Wiring::delta, Wiring::mono}) {
        EXPECT_EQ(wiringNamed("--mode", std::string(wiringName(wiring))), wiring);
    }
    try {
        wiringNamed("--simulated", "Delta");
        FAIL() << "a name of another case";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "--simulated is star, delta or mono, not \"Delta\"");
    }
}

}  // namespace
}  // namespace kelvaro::sim
