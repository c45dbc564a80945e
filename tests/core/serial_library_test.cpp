// Runs against the libserialport that the system has installed.
#include "serial/serial_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "serial/port_enumeration.h"
#include "serial/serial_port.h"
#include "serial/serial_port_error.h"

namespace kelvaro {
namespace {

TEST(SerialLibrary, CandidatesFollowTheEnvironment) {
    // The names are compared in order, the unversioned one first. A null and an empty setting both
    // mean these platform names, a path to a file stands alone, and a folder gives the same names
    // inside it.
    const std::vector<std::string> platform = {"libserialport.so", "libserialport.so.0"};
    EXPECT_EQ(SerialLibrary::candidatePaths(nullptr), platform);
    EXPECT_EQ(SerialLibrary::candidatePaths(""), platform);
    EXPECT_EQ(SerialLibrary::candidatePaths("/opt/x/libserialport.so.7"),
              std::vector<std::string>{"/opt/x/libserialport.so.7"});
    EXPECT_EQ(SerialLibrary::candidatePaths("/tmp"),
              (std::vector<std::string>{"/tmp/libserialport.so", "/tmp/libserialport.so.0"}));
}

TEST(SerialLibrary, LoadsByPlatformNameAsAFileAndFromAFolder) {
    // The cast is needed: the elements of a braced list must deduce to one type, and a bare
    // nullptr would not match the strings.
    for (const char* given : {static_cast<const char*>(nullptr), KELVARO_REAL_LIBSERIALPORT,
                              KELVARO_REAL_LIBSERIALPORT_DIR}) {
        const auto library = SerialLibrary::locate(given);
        ASSERT_TRUE(library);
        // The path may be the bare name that was asked for, so only the library's name is looked
        // for in it; loadedFile has to give a full path.
        EXPECT_NE(library->path().find("libserialport.so"), std::string::npos);
        // What "About" names: the very file, wherever the search found it.
        const std::filesystem::path loaded = library->loadedFile();
        EXPECT_TRUE(loaded.is_absolute()) << loaded;
        EXPECT_TRUE(std::filesystem::exists(loaded)) << loaded;
    }
}

TEST(SerialLibrary, ABadPathSaysWhatWasTried) {
    try {
        // FAIL returns from the test if the library loads after all. The message must name both
        // the path tried and the variable that sets it.
        SerialLibrary::locate("/nonexistent/libserialport.so");
        FAIL() << "loaded";
    } catch (const SerialLibraryError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("/nonexistent/libserialport.so"), std::string::npos) << message;
        EXPECT_NE(message.find("LIBSERIALPORT_PATH"), std::string::npos) << message;
    }
}

TEST(SerialLibrary, ALibraryWithoutTheFunctionsIsRefused) {
    // The C math library is there to load but has none of the serial functions. A missing file
    // would throw the same type, so the name must be one that exists.
    EXPECT_THROW(SerialLibrary::locate("libm.so.6"), SerialLibraryError);
}

TEST(SerialLibrary, EnumerationReturnsNamedPorts) {
    const auto library = SerialLibrary::locate(KELVARO_REAL_LIBSERIALPORT);
    // On a machine without ports the loop has nothing to check and the test passes.
    for (const auto& name : listPortNames(*library)) {
        EXPECT_FALSE(name.empty());
    }
}

TEST(SerialLibrary, UnknownPortNameCarriesTheLibraryMessageAndCode) {
    const auto library = SerialLibrary::locate(KELVARO_REAL_LIBSERIALPORT);
    try {
        // The constructor already looks the name up, so the error comes before any open.
        SerialPort port(library, "/dev/kelvaro-no-such-port");
        FAIL() << "a port was made";
    } catch (const SerialPortError& e) {
        EXPECT_NE(e.code(), 0);
        EXPECT_FALSE(std::string(e.what()).empty());
    }
}

// Counts the entries of /proc/self/fd, which exists on Linux. The descriptor that reads the folder
// is counted too; as this holds each time, two counts can still be compared.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}

// libserialport's free does not close an open port: a port object that goes away open must
// close it first, or every failed attempt keeps the device busy. Needs a port that opens.
TEST(SerialLibrary, APortDestroyedOpenLeavesNoDescriptorOpen) {
    const auto library = SerialLibrary::locate(KELVARO_REAL_LIBSERIALPORT);
    std::optional<std::string> openable;
    for (const auto& name : listPortNames(*library)) {
        try {
            // The temporary port is gone at the end of this statement, so the probe does not hold
            // the device when the rounds below open it.
            SerialPort(library, name).open();
            openable = name;
            break;
        } catch (const SerialPortError&) {
            // Not this one: absent hardware or no access.
        }
    }
    if (!openable) {
        GTEST_SKIP() << "no serial port of this machine opens";
    }
    const std::size_t before = openDescriptors();
    // Each round ends with the port still open and leaves the closing to the destructor. One
    // descriptor kept per round would make the count 20 higher.
    for (int i = 0; i < 20; ++i) {
        SerialPort port(library, *openable);
        port.open();
    }
    EXPECT_EQ(openDescriptors(), before) << *openable;
}

// The window waits on the port's descriptor through this function of the real library.
TEST(SerialLibrary, TheRealLibraryGivesThePortsDescriptor) {
    const auto library = SerialLibrary::locate(KELVARO_REAL_LIBSERIALPORT);
    ASSERT_NE(library->api().getPortHandle, nullptr);
    sp_port* port = nullptr;
    const auto names = listPortNames(*library);
    if (names.empty()) {
        GTEST_SKIP() << "no serial port on this machine";
    }
    // From here the port belongs to the test and is freed at its end. The checks in between are
    // EXPECTs, which do not return early and skip that.
    ASSERT_EQ(library->api().getPortByName(names.front().c_str(), &port), SP_OK);
    // Starts at a value other than the expected -1, so the check shows that the library wrote it.
    int descriptor = 0;
    EXPECT_EQ(library->api().getPortHandle(port, &descriptor), SP_OK);
    EXPECT_EQ(descriptor, -1);  // not open
    library->api().freePort(port);
}

// A meter's default name asks for its USB adapter's serial number: the real library has the
// function, and answers NULL for a port not on USB, which leaves the port's path to name it.
TEST(SerialLibrary, TheRealLibraryAnswersNoUsbSerialNumberForAPortNotOnUsb) {
    const auto library = SerialLibrary::locate(KELVARO_REAL_LIBSERIALPORT);
    ASSERT_NE(library->api().getPortUsbSerial, nullptr);
    for (const std::string& name : listPortNames(*library)) {
        if (name.starts_with("/dev/ttyS")) {
            EXPECT_EQ(SerialPort(library, name).usbSerialNumber(), std::nullopt) << name;
        }
    }
}

TEST(SerialLibrary, CheckPassesResultsThatAreNotFailures) {
    const auto library = SerialLibrary::locate(KELVARO_REAL_LIBSERIALPORT);
    // libserialport reports failures as negative numbers; zero is success and a positive result
    // can be a count, such as bytes, so both must come back unchanged.
    EXPECT_EQ(library->check(0), 0);
    EXPECT_EQ(library->check(12), 12);
}

}  // namespace
}  // namespace kelvaro
