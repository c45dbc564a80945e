#include "acquisition/acquisition_driver.h"

#include <gtest/gtest.h>

#include "frames.h"
#include "scripted_serial.h"

namespace kelvaro {
namespace {

using Calls = std::vector<std::string>;

// The window's acquisition over a scripted port and a clock the test moves.
class AcquisitionDriverTest : public testing::Test {
  protected:
    AcquisitionDriverTest() {
        selected.port = backend.portNamed("/dev/ttyUSB0");
        selected.port->open();
        selected.lineSettings.baudRate = 115200;
        selected.isConnected = true;
        selected.connections = 1;
        backend.log->calls.clear();
    }

    void at(int hour, int minute, int second, std::int64_t steadyMs) {
        clock.set({2024, 5, 2, hour, minute, second}, steadyMs);
    }
    std::string text() const { return statusText(driver.status(), clock.steadyMs(), 1); }
    Calls& calls() { return backend.log->calls; }

    Phases phases;
    TraceText trace;
    FixedClock clock{LocalTime{2024, 5, 2, 14, 3, 7}, 10'000};
    SerialportSelected selected;
    test::ScriptedBackend backend;
    AcquisitionLoop loop{phases, trace, clock};
    AcquisitionDriver driver{loop, selected, backend, clock};
};

TEST_F(AcquisitionDriverTest, SaysWhenTheLastFrameCameAndWhenFramesStop) {
    driver.tick();
    EXPECT_EQ(text(), "Connected to /dev/ttyUSB0 · waiting for the first frame");
    EXPECT_TRUE(valuesStale(driver.status(), clock.steadyMs(), 1));

    backend.log->incoming = test::starFrame;
    driver.tick();
    EXPECT_EQ(text(), "Connected to /dev/ttyUSB0 · last frame 14:03:07");
    EXPECT_FALSE(valuesStale(driver.status(), clock.steadyMs(), 1));

    at(14, 3, 12, 15'000);  // 5 s: silence is not yet more than three periods and 5 s
    driver.tick();
    EXPECT_EQ(text(), "Connected to /dev/ttyUSB0 · last frame 14:03:07");
    at(14, 3, 19, 22'500);
    driver.tick();
    EXPECT_EQ(text(), "/dev/ttyUSB0: no frame for 12 s");
    EXPECT_TRUE(valuesStale(driver.status(), clock.steadyMs(), 1));
    EXPECT_EQ(statusText(driver.status(), clock.steadyMs(), 5),
              "Connected to /dev/ttyUSB0 · last frame 14:03:07")
        << "three periods of 5 s are 15 s";

    backend.log->incoming = test::starFrame;
    driver.tick();
    EXPECT_EQ(text(), "Connected to /dev/ttyUSB0 · last frame 14:03:19");
}

// A malformed frame does not make the status flicker: it keeps the last good frame's time, counts
// the malformed ones since the connect, and keeps the newest message for the tooltip.
TEST_F(AcquisitionDriverTest, MalformedFramesAreCountedBesideTheLastGoodFrame) {
    backend.log->incoming = test::starFrame;
    driver.tick();
    std::string frame = test::starFrame;
    frame.replace(frame.find("2298"), 4, "22-8");
    at(14, 3, 8, 11'000);
    backend.log->incoming = frame;
    driver.tick();
    EXPECT_EQ(text(), "Connected to /dev/ttyUSB0 · last frame 14:03:07 · 1 malformed frame");
    EXPECT_EQ(statusDetail(driver.status()),
              "1 malformed frame since the connect\n"
              "Newest malformed frame, at 14:03:08: line 2: the voltage \"22-8\" is not a number");
    at(14, 3, 9, 12'000);
    backend.log->incoming = test::starFrame;
    driver.tick();
    EXPECT_EQ(text(), "Connected to /dev/ttyUSB0 · last frame 14:03:09 · 1 malformed frame");
}

// After the silence threshold the status tells apart what a user does about it: nothing
// arrives (cable, device off), bytes arrive that make no frame (a wrong line speed), or frames
// arrive damaged.
struct SilenceCase {
    const char* name;
    std::string bytesEachSecond;
    std::string status;

    friend void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }
};

class Silence : public AcquisitionDriverTest, public testing::WithParamInterface<SilenceCase> {};

TEST_P(Silence, SaysWhatArrivedInsteadOfFrames) {
    backend.log->incoming = test::starFrame;
    driver.tick();
    for (int second = 1; second <= 12; ++second) {
        at(14, 3, 7 + second, 10'000 + second * 1000);
        backend.log->incoming = GetParam().bytesEachSecond;
        driver.tick();
    }
    EXPECT_EQ(text(), GetParam().status);
    EXPECT_TRUE(valuesStale(driver.status(), clock.steadyMs(), 1));
}

std::string malformedFrame() {
    std::string frame = test::starFrame;
    frame.replace(frame.find("48"), 2, "4.8");
    return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Silence,
    testing::Values(SilenceCase{"nothing", "", "/dev/ttyUSB0: no frame for 12 s"},
                    SilenceCase{"garbage", std::string(200, '\xF8'),
                                "/dev/ttyUSB0: 2,400 bytes in 12 s but no frame — is the line "
                                "speed right? (115200 baud)"},
                    SilenceCase{"malformedFrames", malformedFrame(),
                                "/dev/ttyUSB0: 12 malformed frames and no good one for 12 s"}),
    [](const auto& info) { return std::string(info.param.name); });

// An unplugged adapter: the dead handle is closed at once, and the same name is opened again
// once a second until the device is back; then acquisition goes on without a click.
TEST_F(AcquisitionDriverTest, AnUnpluggedPortIsClosedAndReopenedOnceASecond) {
    backend.log->incoming = test::starFrame;
    driver.tick();
    backend.log->unplugged = true;
    backend.log->gone = {"/dev/ttyUSB0"};
    driver.tick();
    // The screens still show the frame of 14:03:07: the status keeps saying when it came.
    EXPECT_EQ(text(),
              "/dev/ttyUSB0: read failed (Input/output error), retrying… · last frame 14:03:07");
    EXPECT_EQ(calls(), (Calls{"close /dev/ttyUSB0"}));
    EXPECT_TRUE(selected.isConnected) << "the window keeps the connection";
    EXPECT_TRUE(valuesStale(driver.status(), clock.steadyMs(), 1));

    calls().clear();
    at(14, 3, 7, 10'500);
    driver.tick();
    EXPECT_TRUE(calls().empty()) << "not before a second has passed";
    at(14, 3, 8, 11'000);
    driver.tick();
    EXPECT_EQ(calls(), (Calls{"new /dev/ttyUSB0", "open /dev/ttyUSB0", "free /dev/ttyUSB0"}));
    EXPECT_EQ(text(),
              "/dev/ttyUSB0: read failed (No such file or directory), retrying… · last frame "
              "14:03:07");

    calls().clear();
    backend.log->unplugged = false;
    backend.log->gone.clear();
    backend.log->incoming = test::starFrame.substr(0, 70);  // what was cut off is not kept
    at(14, 3, 9, 12'000);
    driver.tick();
    EXPECT_EQ(calls(), (Calls{"new /dev/ttyUSB0", "open /dev/ttyUSB0",
                              "configure /dev/ttyUSB0 115200", "free /dev/ttyUSB0"}));
    EXPECT_EQ(text(), "Connected to /dev/ttyUSB0 · waiting for the first frame");
    backend.log->incoming = test::starFrame;
    driver.tick();
    EXPECT_EQ(text(), "Connected to /dev/ttyUSB0 · last frame 14:03:09");
    EXPECT_EQ(phases.phase1.size(), 2u);
}

TEST_F(AcquisitionDriverTest, ChoosingAnotherPortEndsTheRetries) {
    backend.log->unplugged = true;
    driver.tick();
    EXPECT_EQ(text(), "/dev/ttyUSB0: read failed (Input/output error), retrying…")
        << "no frame came: no time to keep";
    selected.isConnected = false;
    calls().clear();
    at(14, 3, 9, 12'000);
    driver.tick();
    EXPECT_EQ(text(), "Not connected");
    EXPECT_TRUE(calls().empty());
}

TEST(StatusText, NotConnectedWhateverCameBefore) {
    AcquisitionStatus status;
    EXPECT_EQ(statusText(status, 0, 1), "Not connected");
    status.connectedTo("COM3", 9600, 0);
    status.disconnected();
    EXPECT_EQ(statusText(status, 0, 1), "Not connected");
    EXPECT_TRUE(valuesStale(status, 0, 1));
}

// A long period is not a silent device: from 10 s on, the status says when the next poll comes,
// with its date when that is not today: a period runs up to 999,999 s, some 11 days.
TEST(StatusText, ALongPeriodSaysWhenTheNextPollComes) {
    AcquisitionStatus status;
    const LocalTime now{2027, 1, 4, 9, 4, 28};
    const LocalTime next{2027, 1, 4, 14, 5, 0};
    EXPECT_EQ(withNextPoll("Not connected", status, 60, next, now), "Not connected");
    status.connectedTo("COM3", 9600, 0);
    EXPECT_EQ(withNextPoll("Connected to COM3", status, 9, next, now), "Connected to COM3");
    const struct {
        std::int64_t period;
        LocalTime next;
        const char* text;
    } cases[] = {
        {10, next, "Connected to COM3 · next poll 14:05:00"},
        {999'999, {2027, 1, 15, 18, 51, 7}, "Connected to COM3 · next poll 2027-01-15 18:51:07"},
        {86'400, {2027, 1, 5, 9, 4, 28}, "Connected to COM3 · next poll 2027-01-05 09:04:28"},
        {3'600 * 24 * 30,
         {2027, 2, 4, 9, 4, 28},
         "Connected to COM3 · next poll 2027-02-04 09:04:28"},
        {999'999, {2028, 1, 4, 9, 4, 28}, "Connected to COM3 · next poll 2028-01-04 09:04:28"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withNextPoll("Connected to COM3", status, c.period, c.next, now), c.text)
            << c.period;
    }
}

// The port is drained four times in the time its buffer takes to fill at the line speed, within
// bounds: often enough to lose nothing, rarely enough to cost nothing when idle.
TEST(DrainCadence, FollowsTheLineSpeed) {
    const std::pair<int, int> cases[] = {{0, 250},     {9600, 250},  {57600, 177},
                                         {115200, 88}, {921600, 11}, {4000000, 10}};
    for (const auto& [baud, ms] : cases) {
        EXPECT_EQ(AcquisitionDriver::drainEveryMs(baud), ms) << baud << " baud";
    }
}

}  // namespace
}  // namespace kelvaro
