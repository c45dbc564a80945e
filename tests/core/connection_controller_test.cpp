/*
 * Runs a ConnectionController against a scripted serial backend, so that no device is needed, and
 * checks both the state it leaves and the order of its port calls. The chosen port and speed, the
 * connection and the remembered name live in one SerialportSelected, so a second controller built
 * on it goes on where the first stopped. The backend logs calls as texts such as "open
 * /dev/ttyUSB0", and a test empties the log after set-up to compare just the step it is about.
 * Plain functions follow: failure texts chosen from system error numbers, and the rules for a
 * configured or typed speed.
 */
#include "views/connection_controller.h"

#include <algorithm>
#include <cerrno>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>

#include "config/app_config.h"
#include "errors.h"
#include "scripted_serial.h"
#include "views/connect_failure.h"

namespace kelvaro {
namespace {

using Calls = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so no port, chosen speed or logged call passes
// from one test to the next.
class ConnectionControllerTest : public testing::Test {
  protected:
    // Two names, so that a test can tell "the first found" from "the one chosen or remembered".
    ConnectionControllerTest() { backend.names = {"/dev/ttyUSB0", "/dev/ttyUSB1"}; }

    // Each call builds a new controller on the same selected and backend, which is how a test
    // leaves the screen and comes back to it. The map given is the inner object, with "serialPort"
    // at its top: configObject has already taken off the outer "config" by then.
    ConnectionController controller() {
        ConnectionController made(selected, backend);
        made.setConfigMap(nlohmann::json::parse(R"({"serialPort": {"baudRate": 115200}})"));
        return made;
    }
    // A reference, so that a test can empty the log as well as read it.
    Calls& calls() { return backend.log->calls; }

    // Outlives the controllers, which are locals of the test bodies; what they choose is still
    // here for the next one.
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
    // The log was not emptied, so this is the whole history: "new" comes from the construction,
    // and the port is opened before the speed is set on it.
    EXPECT_EQ(calls(),
              (Calls{"new /dev/ttyUSB0", "open /dev/ttyUSB0", "configure /dev/ttyUSB0 115200"}));
    screen.connectToPortCom();
    EXPECT_EQ(calls().size(), 3u) << "a second Connect does nothing";
}

// The speed shown is the one used: the file's until the user chooses one, which a connected
// port takes at once, and which a later screen (a new controller) shows again.
TEST_F(ConnectionControllerTest, AChosenSpeedIsTheOneUsed) {
    auto screen = controller();
    EXPECT_EQ(screen.shownBaudRate(), 115200);
    screen.connectToPortCom();
    // With the set-up's calls gone, the single "configure" below proves that a new speed neither
    // closes nor reopens the port.
    calls().clear();
    screen.chooseBaudRate(9600);
    EXPECT_TRUE(selected.isConnected);
    EXPECT_EQ(calls(), (Calls{"configure /dev/ttyUSB0 9600"}));
    // This new controller is given 115200 by its configuration and still shows 9600: the user's
    // choice is in selected and outranks the file.
    EXPECT_EQ(controller().shownBaudRate(), 9600);
    EXPECT_EQ(selected.lineSettings.baudRate, 9600);
    // Without a configuration the 9600 can come from selected alone. Once that choice is reset
    // there is no source left, and the same controller answers nullopt: it looks at the shared
    // state at each call, not once at its construction.
    ConnectionController noFile(selected, backend);
    EXPECT_EQ(noFile.shownBaudRate(), 9600);
    selected.chosenBaudRate.reset();
    EXPECT_EQ(noFile.shownBaudRate(), std::nullopt);
}

// A speed the connected port refuses keeps the live connection at the speed it had.
TEST_F(ConnectionControllerTest, ASpeedRefusedWhileConnectedKeepsTheConnection) {
    auto screen = controller();
    screen.connectToPortCom();
    // Kept to show further down that going back to the old speed does not count as a new
    // connection.
    const auto connections = selected.connections;
    // Set after the connect, so 115200 was accepted and just the change to 300 meets the refusal.
    backend.log->refusedSpeeds = {300};
    calls().clear();
    try {
        screen.chooseBaudRate(300);
        FAIL() << "the refusal is said";
    } catch (const ConnectError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "/dev/ttyUSB0 refuses the speed of 300 baud (Invalid argument); the "
                  "connection goes on at 115200 baud");
    }
    // The refused speed is tried first, then the old one is put back on the port, with no close or
    // open between them.
    EXPECT_EQ(calls(), (Calls{"configure /dev/ttyUSB0 300", "configure /dev/ttyUSB0 115200"}));
    EXPECT_TRUE(selected.isConnected);
    EXPECT_EQ(selected.connections, connections);
    // The refused 300 must not stay behind as the user's choice, or the screen would show a speed
    // the port does not run at.
    EXPECT_EQ(screen.shownBaudRate(), 115200);
    EXPECT_EQ(selected.lineSettings.baudRate, 115200);
}

TEST_F(ConnectionControllerTest, DisconnectClosesThePortAndConnectOpensItAgain) {
    auto screen = controller();
    screen.connectToPortCom();
    calls().clear();
    screen.disconnect();
    EXPECT_FALSE(selected.isConnected);
    EXPECT_TRUE(screen.connectEnabled());
    screen.connectToPortCom();
    // There is no "free" or "new" here: a disconnect keeps the handle and the next connect opens
    // that same one. Choosing a port, in contrast, replaces the handle.
    EXPECT_EQ(calls(),
              (Calls{"close /dev/ttyUSB0", "open /dev/ttyUSB0", "configure /dev/ttyUSB0 115200"}));
}

// The port connected last is chosen first when it is there; when it is not, the first found is,
// and the screen is told so. A connect makes the connected port the one remembered.
TEST_F(ConnectionControllerTest, ThePortConnectedLastIsChosenFirst) {
    // The second name of the list, so choosing it cannot be mistaken for falling back on the
    // first.
    selected.rememberedPortName = "/dev/ttyUSB1";
    EXPECT_EQ(controller().selectedPortName(), "/dev/ttyUSB1");
    EXPECT_EQ(controller().rememberedPortMissing(), "");
    selected.rememberedPortName = "/dev/ttyACM0";
    auto screen = controller();
    EXPECT_EQ(screen.selectedPortName(), "/dev/ttyUSB0");
    EXPECT_EQ(screen.rememberedPortMissing(),
              "/dev/ttyACM0, the port used last time, is not there");
    // Connecting to the fallback replaces the absent /dev/ttyACM0 as the remembered name, so the
    // next screen has nothing to report.
    screen.connectToPortCom();
    EXPECT_EQ(selected.rememberedPortName, "/dev/ttyUSB0");
}

// Windows lists its COM ports in the registry's order: the screen shows COM2 before COM10, the
// first of them chosen when nothing is remembered, and COM10 again when it was used last. The
// name goes to the library as it is listed, which makes the "\\.\COM10" path itself.
TEST_F(ConnectionControllerTest, PortsAreListedInTheirNaturalOrder) {
    // Sorted as plain text, COM10 would come before COM2; the number is compared as a number, 2 <
    // 3 < 10.
    backend.names = {"COM10", "COM3", "COM2"};
    EXPECT_EQ(controller().portNames(), (std::vector<std::string>{"COM2", "COM3", "COM10"}));
    EXPECT_EQ(controller().selectedPortName(), "COM2");
    selected.rememberedPortName = "COM10";
    auto screen = controller();
    EXPECT_EQ(screen.selectedPortName(), "COM10");
    // The controllers made above logged their own handles; without this the comparison would hold
    // their entries too.
    calls().clear();
    screen.connectToPortCom();
    EXPECT_EQ(calls(), (Calls{"open COM10", "configure COM10 115200"}));
    EXPECT_EQ(selected.rememberedPortName, std::optional<std::string>("COM10"));
    backend.names = {"COM11", "COM10", "COM9"};
    screen.rescan();
    EXPECT_EQ(screen.portNames(), (std::vector<std::string>{"COM9", "COM10", "COM11"}));
}

// The name chosen is the one already connected, and even so the connection ends. The order counts:
// the old handle is closed, then freed, and then the new one is made.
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
    // The connected port leaves the list before the rescan, so a choice that followed the list
    // would jump to /dev/ttyUSB1.
    backend.names = {"/dev/ttyUSB1"};
    calls().clear();
    screen.rescan();
    EXPECT_FALSE(selected.isConnected);
    EXPECT_EQ(screen.portNames(), Calls{"/dev/ttyUSB1"});
    EXPECT_EQ(screen.selectedPortName(), "/dev/ttyUSB0");
    // Closed but not freed: the handle stays, which is why the connect below works for a name that
    // is no longer listed.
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
    // An empty log means that the second controller made no handle and closed none; a "new" here
    // would have replaced the live connection.
    EXPECT_TRUE(calls().empty()) << "the connected handle is kept";
}

// A port left open after a failed Connect would answer every later attempt with "busy" instead
// of the real reason.
TEST_F(ConnectionControllerTest, AConnectThatFailsAfterTheOpenClosesThePortAgain) {
    ConnectionController screen(selected, backend);  // the configuration not read yet
    calls().clear();
    // With neither a configured nor a chosen speed the connect gets as far as the open and then
    // throws ConfigError, not the ConnectError of a refusing port.
    EXPECT_THROW(screen.connectToPortCom(), ConfigError);
    EXPECT_FALSE(selected.isConnected);
    EXPECT_EQ(calls(), (Calls{"open /dev/ttyUSB0", "close /dev/ttyUSB0"}));
    EXPECT_TRUE(screen.connectEnabled());
}

TEST_F(ConnectionControllerTest, ARefusedOpenSaysWhyAndLeavesConnectEnabled) {
    backend.refusingOpen = {"/dev/ttyUSB0"};
    auto screen = controller();
    try {
        screen.connectToPortCom();
        FAIL() << "connected";
    } catch (const ConnectError& e) {
        // rfind with position 0 matches at the start alone, so this checks a prefix. What follows
        // it is advice, which the "permission" case below compares in full on Linux.
        EXPECT_EQ(
            std::string(e.what()).rfind("Cannot connect to /dev/ttyUSB0: Permission denied", 0), 0u)
            << e.what();
    }
    EXPECT_FALSE(selected.isConnected);
    EXPECT_TRUE(screen.connectEnabled());
}

TEST_F(ConnectionControllerTest, ConnectKeepsTheLineSettingsForAReopen) {
    auto screen = controller();
    screen.connectToPortCom();
    EXPECT_EQ(selected.lineSettings.baudRate, 115200);
    // The counter starts at zero and goes up by one for a connect that succeeds.
    EXPECT_EQ(selected.connections, 1u);
}

TEST_F(ConnectionControllerTest, ARescanThatFindsNoPortDisablesConnect) {
    auto screen = controller();
    backend.names.clear();
    calls().clear();
    screen.rescan();
    // A handle alone does not enable Connect: it is still there, yet the empty list turns the
    // button off.
    EXPECT_TRUE(selected.port) << "the handle is left";
    EXPECT_FALSE(screen.connectEnabled());
    // Nothing was connected here, and the close is logged all the same: a rescan closes the handle
    // it holds without asking whether it is open.
    EXPECT_EQ(calls(), Calls{"close /dev/ttyUSB0"});
}

// The system is part of the case, so the Windows numbers are checked on other platforms too, and
// the text for a number can differ between the two.
struct FailureCase {
    const char* name;
    ErrorSystem system;
    SerialPortError error;
    ConnectStep step;
    std::string text;

    // GoogleTest finds this through the argument's type and prints the case's name, where it would
    // otherwise print the bytes of the struct.
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class ConnectFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ConnectFailure, SaysWhatToDo) {
    // Each case passes 250000, but the speed appears just in the texts for a refused speed; the
    // others must leave it out.
    EXPECT_EQ(
        connectFailureText("COM7", GetParam().error, GetParam().step, 250000, GetParam().system),
        GetParam().text);
}

constexpr auto windows = ErrorSystem::windows;
constexpr auto posix = ErrorSystem::posix;
// Several numbers of both systems lead to this one text, at the open as well as at the configure
// step.
const std::string gone =
    "Cannot connect to COM7: COM7 is not there any more: plug its adapter in again, or press "
    "Rescan and choose another port";
const std::string inUse =
    "Cannot connect to COM7: COM7 is in use by another program. Close the other program, or "
    "choose another port";

// libserialport gives GetLastError's numbers and texts on Windows, errno's elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailure,
    testing::Values(
        FailureCase{"windowsHeldByAnotherProgram",
                    windows,
                    {"Access is denied.", 5},
                    ConnectStep::open,
                    inUse},
        FailureCase{"windowsNotASerialPort",
                    windows,
                    {"Incorrect function.", 1},
                    ConnectStep::configure,
                    "Cannot connect to COM7: COM7 is not a serial port"},
        FailureCase{"windowsSpeedRefused",
                    windows,
                    {"The parameter is incorrect.", 87},
                    ConnectStep::configure,
                    "Cannot connect to COM7: COM7 refuses the speed of 250000 baud (The "
                    "parameter is incorrect.)"},
        FailureCase{"windowsFileNotFound",
                    windows,
                    {"The system cannot find the file specified.", 2},
                    ConnectStep::open,
                    gone},
        FailureCase{"windowsBadCommand",
                    windows,
                    {"The device does not recognize the command.", 22},
                    ConnectStep::configure,
                    gone},
        FailureCase{"windowsGenFailure",
                    windows,
                    {"A device attached to the system is not functioning.", 31},
                    ConnectStep::configure,
                    gone},
        FailureCase{"windowsOperationAborted",
                    windows,
                    {"The I/O operation has been aborted because of either a thread exit or an "
                     "application request.",
                     995},
                    ConnectStep::configure,
                    gone},
        FailureCase{"windowsOther",
                    windows,
                    {"The semaphore timeout period has expired.", 121},
                    ConnectStep::configure,
                    "Cannot connect to COM7: The semaphore timeout period has expired."},
#ifdef __linux__
        FailureCase{"permission",
                    posix,
                    {"Permission denied", EACCES},
                    ConnectStep::open,
                    "Cannot connect to COM7: Permission denied. The user must be in the group "
                    "that owns the device (usually dialout), then log in again"},
#endif
        FailureCase{"notASerialPort",
                    posix,
                    {"Inappropriate ioctl for device", ENOTTY},
                    ConnectStep::configure,
                    "Cannot connect to COM7: COM7 is not a serial port"},
        FailureCase{"busy", posix, {"Device or resource busy", EBUSY}, ConnectStep::open, inUse},
        FailureCase{"speedRefused",
                    posix,
                    {"Invalid argument", EINVAL},
                    ConnectStep::configure,
                    "Cannot connect to COM7: COM7 refuses the speed of 250000 baud (Invalid "
                    "argument)"},
        FailureCase{
            "noSuchFile", posix, {"No such file or directory", ENOENT}, ConnectStep::open, gone},
        FailureCase{"noSuchDevice", posix, {"No such device", ENODEV}, ConnectStep::open, gone},
        FailureCase{"noSuchDeviceOrAddress",
                    posix,
                    {"No such device or address", ENXIO},
                    ConnectStep::open,
                    gone},
        FailureCase{"other",
                    posix,
                    {"Input/output error", EIO},
                    ConnectStep::configure,
                    "Cannot connect to COM7: Input/output error"}),
    [](const auto& info) { return std::string(info.param.name); });

// The recorder of the command line says a port held by another program in the same words.
TEST(PortInUse, IsTheBusyNumberOfEachSystem) {
    // The number and the system decide together, not the words: 5 is busy on Windows and an
    // input/output error on Linux, and EBUSY's number is not busy when read as a Windows one.
    EXPECT_TRUE(portInUse({"Access is denied.", 5}, windows));
    EXPECT_FALSE(portInUse({"Device or resource busy", EBUSY}, windows));
    EXPECT_TRUE(portInUse({"Device or resource busy", EBUSY}, posix));
    EXPECT_FALSE(portInUse({"Input/output error", 5}, posix)) << "EIO is 5 on Linux";
}

TEST_F(ConnectionControllerTest, WithoutPortsNothingIsChosenUntilARescanFindsOne) {
    backend.names.clear();
    auto screen = controller();
    EXPECT_EQ(screen.selectedPortName(), "");
    EXPECT_FALSE(selected.port);
    EXPECT_FALSE(screen.connectEnabled());
    // Must return quietly: an exception here would end the test as a failure.
    screen.connectToPortCom();
    EXPECT_FALSE(selected.isConnected);
    backend.names = {"/dev/ttyACM0"};
    // With no name chosen before, the rescan takes the first port found; a name already chosen
    // would have been kept.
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
    // Twenty digits are more than 64 bits hold. The entry is refused, not cut down to the largest
    // value, and the 15 entered before stays.
    EXPECT_FALSE(screen.enterPeriod("99999999999999999999"));
    EXPECT_EQ(selected.periodSeconds, 15);
}

TEST(ConnectionConfig, SpeedMustBeAnIntegerUnderConfigSerialPort) {
    for (const char* config :
         {R"({})", R"({"serialPort": 5})", R"({"serialPort": {}})",
          R"({"serialPort": {"baudRate": "115200"}})", R"({"serialPort": {"baudRate": 1.5e5}})"}) {
        // 1.5e5 is the whole number 150000, but JSON reads an exponent as a floating-point value,
        // so it is refused as well.
        EXPECT_THROW(baudRate(nlohmann::json::parse(config)), ConfigError) << config;
    }
    for (const char* speed : {"0", "-9600", "4000001", "1e9", "\"fast\""}) {
        // The speed is pasted in as raw JSON, hence the escaped quotes around fast. The message
        // shows the value as parsed, not as written: 1e9 becomes a double and comes back as
        // 1000000000.0.
        try {
            baudRate(nlohmann::json::parse(std::string(R"({"serialPort": {"baudRate": )") + speed +
                                           "}}"));
            ADD_FAILURE() << speed << " taken";
        } catch (const ConfigError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("\"config\" → \"serialPort\" → \"baudRate\" must be a whole "
                                  "number from 1 to 4000000, not ") +
                          (speed == std::string("1e9") ? "1000000000.0" : speed));
        }
    }
    // Both ends of the range, 1 and 4000000, are allowed; 0 and 4000001 were refused above.
    EXPECT_EQ(baudRate(nlohmann::json::parse(R"({"serialPort": {"baudRate": 4000000}})")), 4000000);
    EXPECT_EQ(baudRate(nlohmann::json::parse(R"({"serialPort": {"baudRate": 1}})")), 1);
    for (const char* text : {"", "[1]", R"({"config": 3})", "not json"}) {
        // Text that is no JSON at all gives ConfigError too, so a caller has one type to catch.
        EXPECT_THROW(configObject(text), ConfigError) << text;
    }
    EXPECT_EQ(baudRate(configObject(R"({"config": {"serialPort": {"baudRate": 9600}}})")), 9600);
}

// The whole text must be the number: "96OO" ends in two letters O and would pass as 96 if reading
// stopped at the first wrong character, and the space in " 9600" is not trimmed.
TEST(ConnectionConfig, ATypedSpeedFollowsTheFilesRule) {
    EXPECT_EQ(baudRateFromText("9600"), 9600);
    EXPECT_EQ(baudRateFromText("4000000"), 4000000);
    for (const char* text :
         {"", "0", "-9600", "4000001", "96OO", " 9600", "99999999999999999999"}) {
        try {
            baudRateFromText(text);
            ADD_FAILURE() << text << " taken";
        } catch (const ConfigError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "the line speed must be a whole number from 1 to 4000000, not \"" +
                          std::string(text) + "\"");
        }
    }
}

TEST(ConnectionConfig, AFolderInPlaceOfTheFileIsNamed) {
    try {
        readTextFile(testing::TempDir());
        FAIL() << "read";
    } catch (const ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find(" is a folder, not a file"), std::string::npos);
    }
}

#ifndef _WIN32
// Windows keeps its named pipes out of the file system.
// A named pipe would hold the window before it paints, waiting for a writer that never comes.
TEST(ConnectionConfig, ANamedPipeInPlaceOfTheFileIsRefusedAtOnce) {
    // The process number keeps two runs at the same time apart; mkfifo fails when the name exists.
    const std::string pipe =
        testing::TempDir() + "kelvaro-config-pipe-" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        readTextFile(pipe);
        // ADD_FAILURE goes on where FAIL would return, so the pipe is still removed at the end.
        ADD_FAILURE() << "read";
    } catch (const ConfigError& e) {
        EXPECT_EQ(e.what(), pipe + " is not a regular file");
    }
    std::remove(pipe.c_str());
}
#endif

}  // namespace
}  // namespace kelvaro
