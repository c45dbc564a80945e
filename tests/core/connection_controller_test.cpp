#include "views/connection_controller.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "config/app_config.h"
#include "errors.h"
#include "scripted_serial.h"

namespace kelvaro {
namespace {

using Calls = std::vector<std::string>;

class ConnectionControllerTest : public testing::Test {
  protected:
    ConnectionControllerTest() { backend.names = {"/dev/ttyUSB0", "/dev/ttyUSB1"}; }

    ConnectionController controller() {
        ConnectionController made(selected, backend);
        made.setConfigMap(nlohmann::json::parse(R"({"serialPort": {"baudRate": 115200}})"));
        return made;
    }
    Calls& calls() { return backend.log->calls; }

    SerialportSelected selected;
    test::ScriptedBackend backend;
};

TEST_F(ConnectionControllerTest, CreationChoosesTheFirstPortFound) {
    const auto screen = controller();
    EXPECT_EQ(screen.selectedPortName(), "/dev/ttyUSB0");
    ASSERT_TRUE(selected.port);
    EXPECT_EQ(selected.port->name(), "/dev/ttyUSB0");
    EXPECT_TRUE(screen.connectEnabled());
    EXPECT_EQ(screen.periodHint(), "1");
}

TEST_F(ConnectionControllerTest, ConnectOpensAndConfiguresAtTheConfiguredSpeed) {
    auto screen = controller();
    screen.connectToPortCom();
    EXPECT_TRUE(selected.isConnected);
    EXPECT_FALSE(screen.connectEnabled());
    EXPECT_EQ(calls(),
              (Calls{"new /dev/ttyUSB0", "open /dev/ttyUSB0", "configure /dev/ttyUSB0 115200"}));
    screen.connectToPortCom();
    EXPECT_EQ(calls().size(), 3u) << "a second Connect does nothing";
}

TEST_F(ConnectionControllerTest, ChoosingANameClosesTheConnectedPortAndFreesItsHandle) {
    auto screen = controller();
    screen.connectToPortCom();
    calls().clear();
    screen.choosePort("/dev/ttyUSB0");
    EXPECT_FALSE(selected.isConnected);
    EXPECT_TRUE(screen.connectEnabled());
    EXPECT_EQ(calls(), (Calls{"close /dev/ttyUSB0", "free /dev/ttyUSB0", "new /dev/ttyUSB0"}));
}

TEST_F(ConnectionControllerTest, RescanClosesThePortAndKeepsTheChosenName) {
    auto screen = controller();
    screen.connectToPortCom();
    backend.names = {"/dev/ttyUSB1"};
    calls().clear();
    screen.rescan();
    EXPECT_FALSE(selected.isConnected);
    EXPECT_EQ(screen.portNames(), Calls{"/dev/ttyUSB1"});
    EXPECT_EQ(screen.selectedPortName(), "/dev/ttyUSB0");
    EXPECT_EQ(calls(), Calls{"close /dev/ttyUSB0"});
    screen.connectToPortCom();
    EXPECT_EQ(calls().back(), "configure /dev/ttyUSB0 115200") << "the same port again";
}

TEST_F(ConnectionControllerTest, ComingBackWhileConnectedShowsTheConnectedPort) {
    auto first = controller();
    first.choosePort("/dev/ttyUSB1");
    first.connectToPortCom();
    calls().clear();
    const auto again = controller();
    EXPECT_EQ(again.selectedPortName(), "/dev/ttyUSB1");
    EXPECT_FALSE(again.connectEnabled());
    EXPECT_TRUE(calls().empty()) << "the connected handle is kept";
}

// A Connect that failed after opening leaves the handle open; the next screen frees it before
// taking a new one, so that the port is not kept busy.
TEST_F(ConnectionControllerTest, AHandleLeftOpenByAFailedConnectIsClosedWhenReplaced) {
    ConnectionController screen(selected, backend);  // the configuration not read yet
    EXPECT_THROW(screen.connectToPortCom(), ConfigError);
    EXPECT_FALSE(selected.isConnected);
    calls().clear();
    controller();
    EXPECT_EQ(calls(), (Calls{"close /dev/ttyUSB0", "free /dev/ttyUSB0", "new /dev/ttyUSB0"}));
}

TEST_F(ConnectionControllerTest, ARefusedOpenIsAnErrorAndLeavesConnectEnabled) {
    backend.refusingOpen = {"/dev/ttyUSB0"};
    auto screen = controller();
    try {
        screen.connectToPortCom();
        FAIL() << "connected";
    } catch (const SerialPortError& e) {
        EXPECT_STREQ(e.what(), "Permission denied");
    }
    EXPECT_FALSE(selected.isConnected);
    EXPECT_TRUE(screen.connectEnabled());
}

TEST_F(ConnectionControllerTest, WithoutPortsNothingIsChosenUntilARescanFindsOne) {
    backend.names.clear();
    auto screen = controller();
    EXPECT_EQ(screen.selectedPortName(), "");
    EXPECT_FALSE(selected.port);
    EXPECT_FALSE(screen.connectEnabled());
    screen.connectToPortCom();
    EXPECT_FALSE(selected.isConnected);
    backend.names = {"/dev/ttyACM0"};
    screen.rescan();
    EXPECT_EQ(screen.selectedPortName(), "/dev/ttyACM0");
    EXPECT_TRUE(screen.connectEnabled());
}

TEST_F(ConnectionControllerTest, PeriodTakesWholeNumbersAndIgnoresTheRest) {
    auto screen = controller();
    EXPECT_TRUE(screen.enterPeriod("0"));
    EXPECT_EQ(selected.periodSeconds, 0);
    EXPECT_TRUE(screen.enterPeriod("15"));
    EXPECT_EQ(screen.periodHint(), "15");
    EXPECT_FALSE(screen.enterPeriod(""));
    EXPECT_FALSE(screen.enterPeriod("99999999999999999999"));
    EXPECT_EQ(selected.periodSeconds, 15);
}

TEST(ConnectionConfig, SpeedMustBeAnIntegerUnderConfigSerialPort) {
    for (const char* config :
         {R"({})", R"({"serialPort": 5})", R"({"serialPort": {}})",
          R"({"serialPort": {"baudRate": "115200"}})", R"({"serialPort": {"baudRate": 1.5e5}})"}) {
        EXPECT_THROW(baudRate(nlohmann::json::parse(config)), ConfigError) << config;
    }
    for (const char* text : {"", "[1]", R"({"config": 3})", "not json"}) {
        EXPECT_THROW(configObject(text), ConfigError) << text;
    }
    EXPECT_EQ(baudRate(configObject(R"({"config": {"serialPort": {"baudRate": 9600}}})")), 9600);
}

}  // namespace
}  // namespace kelvaro
