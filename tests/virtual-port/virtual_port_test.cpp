// The virtual port library, driven through the same serial-port layer as the tool.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "serial/port_enumeration.h"
#include "serial/serial_library.h"
#include "serial/serial_port.h"
#include "serial/serial_port_error.h"

namespace kelvaro {
namespace {

// Drives the virtual port library through SerialPort over a pseudo-terminal pair. A test holds the
// master side in master_ and plays the device by writing to it or closing it, while the port under
// test opens the slave side by its path. SetUp puts that path in the environment before it locates
// the library, and each test gets a pair of its own.
class VirtualPort : public testing::Test {
  protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        // ptsname returns a buffer that a later call may overwrite, so the path is kept as a
        // string.
        slavePath_ = ptsname(master_);
        // The first path does not exist, so the listing test can show that it is left out. The
        // final 1 replaces the value left by the previous test.
        setenv("KELVARO_VIRTUAL_PORTS", ("/nonexistent/tty::" + slavePath_).c_str(), 1);
        library_ = SerialLibrary::locate(KELVARO_VIRTUAL_PORT_DIR);
    }
    void TearDown() override {
        // TearDown also runs when SetUp fails, and a test may have closed the master itself; -1
        // marks both cases.
        if (master_ >= 0) {
            close(master_);
        }
    }

    std::unique_ptr<SerialPort> openedPort() {
        auto port = std::make_unique<SerialPort>(library_, slavePath_);
        port->open();
        port->configure(LineSettings{.baudRate = 115200});
        return port;
    }

    // Writes as the device would, and waits until the port counts the bytes: the terminal
    // passes them on in its own time, later on a loaded machine.
    void send(SerialPort& port, const std::string& bytes) {
        // A failed assertion here leaves only send, not the test that called it.
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // The count covers all waiting input, so the wait fits only a port that had none before.
        // Running out of time is not reported here; the caller's own check of the count shows it.
        while (port.inputWaiting() < static_cast<int>(bytes.size()) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int master_ = -1;
    std::string slavePath_;
    std::shared_ptr<const SerialLibrary> library_;
};

TEST_F(VirtualPort, ListsTheNamedPseudoTerminalsThatExist) {
    EXPECT_EQ(listPortNames(*library_), std::vector<std::string>{slavePath_});
}

std::size_t openDescriptors() {
    // Walking the folder takes a descriptor of its own, which every call counts, so it cancels out
    // when two counts are compared.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}

// As in libserialport, freeing an open port does not close it: a leak shows in the count of
// descriptors, and the port object closes before it frees.
TEST_F(VirtualPort, FreeingDoesNotCloseButThePortObjectDoes) {
    const std::size_t before = openDescriptors();
    sp_port* raw = nullptr;
    ASSERT_EQ(library_->api().getPortByName(slavePath_.c_str(), &raw), SP_OK);
    ASSERT_EQ(library_->api().open(raw, SP_MODE_READ), SP_OK);
    library_->api().freePort(raw);
    EXPECT_EQ(openDescriptors(), before + 1);

    // The leaked descriptor joins the new baseline: from 5 before, the count is now 6, and must be
    // 6 again once the port object is gone.
    const std::size_t leaked = openDescriptors();
    openedPort().reset();
    EXPECT_EQ(openDescriptors(), leaked);
}

TEST_F(VirtualPort, AppliesTheLineSettingsAsARawLine) {
    auto port = openedPort();
    // Terminal settings belong to the device, not to one descriptor, so a second one sees what the
    // port set.
    const int fd = open(slavePath_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    EXPECT_EQ(cfgetispeed(&t), B115200);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    // ICRNL would turn the \r of a line's end into \n, and ICANON below would hold bytes back
    // until a line is complete.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(port->name(), slavePath_);
}

TEST_F(VirtualPort, CountsAndReadsWhatWaitsWithoutTouchingIt) {
    auto port = openedPort();
    EXPECT_EQ(port->inputWaiting(), 0);
    send(*port, "A,S,1\r\n");
    EXPECT_EQ(port->inputWaiting(), 7);
    std::vector<std::uint8_t> buffer(16, 0);
    ASSERT_EQ(port->nonblockingRead(buffer), 7u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 7), "A,S,1\r\n");
    EXPECT_EQ(port->nonblockingRead(buffer), 0u);
}

// The window sleeps on the descriptor until the device sends: it must be the one that becomes
// readable, and there must be none once the port is closed.
TEST_F(VirtualPort, GivesTheDescriptorThatWakesOnInputWhileOpen) {
    SerialPort closed(library_, slavePath_);
    EXPECT_EQ(closed.readableDescriptor(), std::nullopt);

    auto port = openedPort();
    const std::optional<int> descriptor = port->readableDescriptor();
    ASSERT_TRUE(descriptor.has_value());
    pollfd watch{*descriptor, POLLIN, 0};
    // A timeout of 0 returns at once, so this shows that the descriptor is not readable before the
    // device sends.
    EXPECT_EQ(poll(&watch, 1, 0), 0);
    ASSERT_EQ(write(master_, "A", 1), 1);
    EXPECT_EQ(poll(&watch, 1, 60'000), 1);
    EXPECT_NE(watch.revents & POLLIN, 0);

    port->close();
    EXPECT_EQ(port->readableDescriptor(), std::nullopt);
}

TEST_F(VirtualPort, AMissingPseudoTerminalIsNamedByTheSystemError) {
    try {
        SerialPort port(library_, "/dev/pts/kelvaro-none");
        FAIL() << "a port was made";
    } catch (const SerialPortError& e) {
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
}

TEST_F(VirtualPort, AVanishedPseudoTerminalReadsAsAnUnpluggedDevice) {
    auto port = openedPort();
    close(master_);
    // Keeps TearDown from closing the same number again.
    master_ = -1;
    // inputWaiting reports failure as a negative value instead of throwing; failureOf turns that
    // value into an error object.
    const int waiting = port->inputWaiting();
    ASSERT_LT(waiting, 0);
    const SerialPortError failure = port->failureOf(waiting);
    EXPECT_EQ(failure.code(), EIO);
    EXPECT_STREQ(failure.what(), "Input/output error");
}

TEST_F(VirtualPort, CallsOnAPortThatIsNotOpenFail) {
    SerialPort port(library_, slavePath_);
    EXPECT_FALSE(port.close());
    EXPECT_LT(port.inputWaiting(), 0);
    std::vector<std::uint8_t> buffer(4, 0);
    EXPECT_THROW(port.nonblockingRead(buffer), SerialPortError);
    EXPECT_THROW(port.configure(LineSettings{.baudRate = 115200}), SerialPortError);
    // The port refused above is still usable: it opens once, and a second open throws without
    // closing it.
    port.open();
    EXPECT_THROW(port.open(), SerialPortError) << "already open";
    EXPECT_TRUE(port.close());
}

// Two windows, or a window and a recorder, on one port: the second is refused as busy, the
// first reads on with every byte, and once it closes the port opens again at once.
TEST_F(VirtualPort, AHeldPortIsRefusedToASecondOpenUntilItIsClosed) {
    auto first = openedPort();
    SerialPort second(library_, slavePath_);
    const std::size_t before = openDescriptors();
    try {
        second.open();
        FAIL() << "a second open was let through";
    } catch (const SerialPortError& e) {
        EXPECT_EQ(e.code(), EBUSY);
        EXPECT_STREQ(e.what(), "Device or resource busy");
    }
    EXPECT_EQ(openDescriptors(), before) << "the refused open left its descriptor open";
    EXPECT_EQ(second.readableDescriptor(), std::nullopt);

    send(*first, "A,S,1\r\n");
    std::vector<std::uint8_t> buffer(16, 0);
    ASSERT_EQ(first->nonblockingRead(buffer), 7u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 7), "A,S,1\r\n");

    EXPECT_TRUE(first->close());
    EXPECT_NO_THROW(second.open()) << "closed, the port was still held";
    EXPECT_TRUE(second.close());
    EXPECT_NO_THROW(first->open()) << "a port closed did not open again at once";
    first.reset();  // its destructor closes it
    EXPECT_NO_THROW(second.open()) << "a port object gone still held the port";
}

// What a child process said of a second open, as "RESULT CODE MESSAGE".
std::string runUnprivileged(const std::string& path, const std::function<std::string()>& body) {
    int channel[2];
    if (pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string said = "could not leave root";
        if (geteuid() != 0 ||
            (chmod(path.c_str(), 0666) == 0 && setgid(65534) == 0 && setuid(65534) == 0)) {
            said = body();
        }
        const ssize_t written = write(channel[1], said.data(), said.size());
        _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return said;
}

// On a real line the tool sets the kernel's exclusive mode, and libserialport's own open is then
// refused for any program not run as root: through the virtual library a pseudo-terminal in
// that mode is refused the same way, with the same result, code and message.
TEST_F(VirtualPort, ALineInExclusiveModeIsRefusedAsLibserialportRefusesIt) {
    const sp::Api& api = library_->api();
    const std::string said = runUnprivileged(slavePath_, [&]() -> std::string {
        const int holder = open(slavePath_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (holder < 0 || ioctl(holder, TIOCEXCL) != 0) {
            return std::string("cannot hold the line: ") + std::strerror(errno);
        }
        sp_port* port = nullptr;
        if (api.getPortByName(slavePath_.c_str(), &port) != SP_OK) {
            return "no port";
        }
        const int result = api.open(port, SP_MODE_READ);
        const int code = api.lastErrorCode();
        char* message = api.lastErrorMessage();
        std::string text = std::to_string(result) + " " + std::to_string(code) + " " + message;
        api.freeErrorMessage(message);
        ioctl(holder, TIOCNXCL);
        text += api.open(port, SP_MODE_READ) == SP_OK ? ", then opened" : ", then refused again";
        api.close(port);
        api.freePort(port);
        close(holder);
        return text;
    });
    if (said == "could not leave root") {
        GTEST_SKIP() << "no unprivileged user to open the line as";
    }
    EXPECT_EQ(said, std::to_string(SP_ERR_FAIL) + " " + std::to_string(EBUSY) +
                        " Device or resource busy, then opened");
}

// The test hook stands for the sysfs entry of a USB adapter: read when the port is looked up,
// NULL for a port it does not name, as libserialport answers for a port not on USB.
TEST_F(VirtualPort, GivesTheUsbSerialNumberTheEnvironmentNames) {
    setenv("KELVARO_VIRTUAL_USB_SERIALS",
           ("/nonexistent/tty=ZZ9:" + slavePath_ + "=K-0042").c_str(), 1);
    SerialPort onUsb(library_, slavePath_);
    unsetenv("KELVARO_VIRTUAL_USB_SERIALS");
    SerialPort native(library_, slavePath_);
    EXPECT_EQ(onUsb.usbSerialNumber(), std::optional<std::string>("K-0042"));
    EXPECT_EQ(native.usbSerialNumber(), std::nullopt);
    ASSERT_NE(library_->api().getPortUsbSerial, nullptr);
}

TEST_F(VirtualPort, RefusesASpeedItCannotSet) {
    SerialPort port(library_, slavePath_);
    port.open();
    try {
        // termios has no speed constant for 12345. The port is already open, so the error comes
        // from the speed.
        port.configure(LineSettings{.baudRate = 12345});
        FAIL() << "configured";
    } catch (const SerialPortError& e) {
        EXPECT_EQ(e.code(), EINVAL);
    }
}

}  // namespace
}  // namespace kelvaro
