#include "views/start_connection.h"

#include <fstream>

#include <gtest/gtest.h>

#include "acquisition/acquisition_driver.h"
#include "frames.h"
#include "scripted_serial.h"
#include "temporary_folder.h"
#include "views/connection_controller.h"

namespace kelvaro {
namespace {

using Calls = std::vector<std::string>;

// A start as the window makes it: the Connection screen chooses its port first, then the port
// used last time is connected, or watched for while the clock moves.
class StartConnectionTest : public testing::Test {
  protected:
    StartConnectionTest() {
        backend.names = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
        std::ofstream(configFile) << R"({"config": {"serialPort": {"baudRate": 115200}}})";
    }

    // The Connection screen made at the window's start, on the port remembered if it is there.
    ConnectionController screen() {
        ConnectionController made(selected, backend);
        made.setConfigMap(nlohmann::json::parse(R"({"serialPort": {"baudRate": 115200}})"));
        return made;
    }
    void after(std::int64_t ms) { clock.set(clock.now(), clock.steadyMs() + ms); }
    std::string status() {
        driver.drain();
        return statusText(driver.status(), clock.steadyMs(), 1);
    }
    Calls& calls() { return backend.log->calls; }

    test::TemporaryFolder folder;
    std::filesystem::path configFile = folder / "config.json";
    SerialportSelected selected;
    test::ScriptedBackend backend;
    FixedClock clock{LocalTime{2024, 5, 2, 14, 3, 7}, 10'000};
    StartConnection start{selected, backend, clock};
    Phases phases;
    TraceText trace;
    AcquisitionLoop loop{phases, trace, clock};
    AcquisitionDriver driver{loop, selected, backend, clock};
};

TEST_F(StartConnectionTest, APortThereIsConnectedAtOnceAndTheStatusSaysSo) {
    selected.rememberedPortName = "/dev/ttyUSB1";
    const auto connection = screen();
    calls().clear();
    EXPECT_TRUE(start.begin(configFile));
    EXPECT_EQ(calls(), (Calls{"close /dev/ttyUSB1", "new /dev/ttyUSB1", "open /dev/ttyUSB1",
                              "configure /dev/ttyUSB1 115200", "free /dev/ttyUSB1"}))
        << "the screen's handle, never opened, goes for the one opened";
    EXPECT_TRUE(selected.isConnected);
    EXPECT_EQ(selected.port->name(), "/dev/ttyUSB1");
    EXPECT_EQ(selected.lineSettings.baudRate, 115200);
    EXPECT_FALSE(start.watching());
    EXPECT_EQ(start.notConnectedText(), "");
    EXPECT_EQ(status(),
              "Connected to /dev/ttyUSB1 at start (the port used last time) · waiting for the "
              "first frame");
    backend.log->incoming = test::starFrame;
    EXPECT_EQ(status(),
              "Connected to /dev/ttyUSB1 at start (the port used last time) · last frame "
              "14:03:07");
    EXPECT_EQ(phases.phase1.size(), 0u) << "a drain hands the screens nothing";
    driver.tick();
    EXPECT_EQ(phases.phase1.size(), 1u);
    // Coming back to the Connection screen shows the port connected.
    const auto again = screen();
    EXPECT_EQ(again.selectedPortName(), "/dev/ttyUSB1");
    EXPECT_FALSE(again.connectEnabled());
}

TEST_F(StartConnectionTest, TheSpeedChosenLastTimeStandsOverTheFiles) {
    selected.rememberedPortName = "/dev/ttyUSB0";
    selected.chosenBaudRate = 9600;
    EXPECT_TRUE(start.begin(configFile));
    EXPECT_EQ(calls().at(2), "configure /dev/ttyUSB0 9600");
}

// The adapter not yet there at the start (a USB hub that powers up late): the window says so,
// keeps today's choice of the first port, and connects once the port comes.
TEST_F(StartConnectionTest, APortNotThereIsWatchedForOnceASecond) {
    selected.rememberedPortName = "/dev/ttyACM0";
    const auto connection = screen();
    EXPECT_EQ(connection.selectedPortName(), "/dev/ttyUSB0");
    calls().clear();
    EXPECT_FALSE(start.begin(configFile));
    EXPECT_TRUE(calls().empty()) << "a port not listed is not opened";
    EXPECT_TRUE(start.watching());
    const std::string notThere =
        "Not connected · /dev/ttyACM0, the port used last time, is not there · watching for it";
    EXPECT_EQ(start.notConnectedText(), notThere);
    EXPECT_EQ(status(), "Not connected");

    backend.names.push_back("/dev/ttyACM0");
    after(500);
    EXPECT_FALSE(start.follow()) << "not before a second has passed";
    after(500);
    EXPECT_TRUE(start.follow());
    EXPECT_EQ(selected.port->name(), "/dev/ttyACM0");
    EXPECT_EQ(selected.rememberedPortName, std::optional<std::string>("/dev/ttyACM0"));
    EXPECT_FALSE(start.watching());
    EXPECT_EQ(status(),
              "Connected to /dev/ttyACM0 as it came (the port used last time) · waiting for the "
              "first frame");
    after(1000);
    EXPECT_FALSE(start.follow()) << "connected: nothing more to do";

    // Unplugged and back: the window reconnects as always, and no longer says how it began.
    backend.log->unplugged = true;
    driver.tick();
    backend.log->unplugged = false;
    after(1000);
    EXPECT_EQ(status(), "Connected to /dev/ttyACM0 · waiting for the first frame");
}

// A port another program holds, or one the user may not open: said, and tried again, so that the
// window takes the port once the other program lets it go.
TEST_F(StartConnectionTest, APortThatCannotBeOpenedIsSaidAndTriedAgain) {
    selected.rememberedPortName = "/dev/ttyUSB1";
    backend.refusingOpen = {"/dev/ttyUSB1"};
    EXPECT_FALSE(start.begin(configFile));
#ifdef _WIN32
    const std::string reason = "Permission denied";
#else
    const std::string reason =
        "Permission denied. The user must be in the group that owns the device (usually "
        "dialout), then log in again";
#endif
    EXPECT_EQ(start.notConnectedText(),
              "Not connected · /dev/ttyUSB1, the port used last time, "
              "cannot be opened: " +
                  reason + " · trying again each second");
    EXPECT_FALSE(selected.isConnected);
    backend.refusingOpen.clear();
    after(1000);
    EXPECT_TRUE(start.follow());
    EXPECT_EQ(selected.lastConnect, ConnectMade::onArrival);
}

// The user who chooses or connects another port while the window waits has chosen: the port used
// last time is not taken from under the user when it comes.
TEST_F(StartConnectionTest, TheUsersChoiceEndsTheWatch) {
    const std::function<void(ConnectionController&)> choices[] = {
        [](ConnectionController& c) { c.choosePort("/dev/ttyUSB1"); },
        [](ConnectionController& c) { c.connectToPortCom(); },
        [](ConnectionController& c) {
            c.connectToPortCom();
            c.disconnect();
        },
    };
    for (std::size_t i = 0; i < std::size(choices); ++i) {
        SerialportSelected fresh;
        test::ScriptedBackend ports;
        ports.names = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
        fresh.rememberedPortName = "/dev/ttyACM0";
        StartConnection watch{fresh, ports, clock};
        ConnectionController connection(fresh, ports);
        connection.setConfigMap(nlohmann::json::parse(R"({"serialPort": {"baudRate": 115200}})"));
        EXPECT_FALSE(watch.begin(configFile));
        choices[i](connection);
        EXPECT_FALSE(watch.watching()) << "choice " << i;
        EXPECT_EQ(watch.notConnectedText(), "") << "choice " << i;
        ports.names.push_back("/dev/ttyACM0");
        after(1000);
        EXPECT_FALSE(watch.follow()) << "choice " << i;
        EXPECT_NE(fresh.port->name(), "/dev/ttyACM0") << "choice " << i;
        EXPECT_EQ(fresh.lastConnect, ConnectMade::byUser) << "choice " << i;
    }
}

// With no speed to connect at, nothing is opened: the status says why until the user connects.
TEST_F(StartConnectionTest, NoSpeedNoConnectAndTheReasonSaid) {
    std::ofstream(configFile) << R"({"config": {}})";
    selected.rememberedPortName = "/dev/ttyUSB1";
    auto connection = screen();
    calls().clear();
    EXPECT_FALSE(start.begin(configFile));
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(start.watching());
    const std::string text = start.notConnectedText();
    EXPECT_TRUE(text.starts_with(
        "Not connected · /dev/ttyUSB1, the port used last time, is not connected at start: "))
        << text;
    EXPECT_GT(text.size(), 85u) << "the file's fault is said";
    connection.connectToPortCom();
    EXPECT_EQ(start.notConnectedText(), "");
}

TEST_F(StartConnectionTest, NothingRememberedOrAlreadyConnectedIsLeftAlone) {
    EXPECT_FALSE(start.begin(configFile));
    EXPECT_EQ(start.notConnectedText(), "");
    EXPECT_TRUE(calls().empty());
    selected.rememberedPortName = "/dev/ttyUSB1";
    selected.port = backend.portNamed("/dev/ttyUSB0");
    selected.isConnected = true;
    calls().clear();
    EXPECT_FALSE(start.begin(configFile));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(selected.port->name(), "/dev/ttyUSB0");
}

}  // namespace
}  // namespace kelvaro
