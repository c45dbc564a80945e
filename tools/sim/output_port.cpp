/*
 * Opens the place where the simulated frames go and writes bytes to it at line speed. openOutput()
 * picks one of three OutputPort classes; the terminal and the serial port both pass through
 * makeRaw(). PacedWriter receives only the descriptor, which the port object owns or borrows, so
 * that object must outlive the writer. Its pacing comes from the clock and not from the
 * descriptor, so it works the same for all three.
 */
#include "output_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace kelvaro::sim {

namespace {

// Reads errno, so it has to be called before another system call can overwrite it.
std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

void makeRaw(int fd, int baud) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        throw systemError("tcgetattr");
    }
    cfmakeraw(&t);
    // Eight data bits, no parity and one stop bit: with the start bit that is ten bits a byte, the
    // figure PacedWriter reckons with. CLOCAL ignores the modem lines.
    t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | CSTOPB | CRTSCTS)) | CS8 | CLOCAL;
    const speed_t speeds[][2] = {{9600, B9600},     {19200, B19200},   {38400, B38400},
                                 {57600, B57600},   {115200, B115200}, {230400, B230400},
                                 {460800, B460800}, {921600, B921600}};
    for (const auto& [rate, speed] : speeds) {
        if (static_cast<int>(rate) == baud) {
            cfsetispeed(&t, speed);
            cfsetospeed(&t, speed);
        }
    }
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        throw systemError("tcsetattr");
    }
}

class PseudoTerminal : public OutputPort {
  public:
    PseudoTerminal(const std::string& link, int baud) : link_(link) {
        // Non-blocking, so a write to a full terminal fails with EAGAIN instead of hanging the
        // simulator; PacedWriter::write() relies on this.
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            throw systemError("cannot create a pseudo-terminal");
        }
        path_ = ptsname(master_);
        // Holding the other side open keeps the terminal alive between readers, and raw mode
        // keeps the line discipline from echoing or turning "\r" into "\n".
        slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
        if (slave_ < 0) {
            throw systemError("cannot open " + path_);
        }
        makeRaw(slave_, baud);
        if (!link_.empty()) {
            std::error_code ignored;
            // Only an old symbolic link is cleared away. A regular file of that name stays, and
            // symlink() then fails with an error.
            if (std::filesystem::is_symlink(link_, ignored)) {
                std::filesystem::remove(link_, ignored);
            }
            if (symlink(path_.c_str(), link_.c_str()) != 0) {
                throw systemError("cannot link " + link_ + " to " + path_);
            }
        }
    }
    // A simulator started since may have replaced the link with its own: that one stays. This
    // terminal is still open here, so no newer one can have its path.
    ~PseudoTerminal() override {
        std::error_code ignored;
        if (!link_.empty() && std::filesystem::read_symlink(link_, ignored) == path_) {
            unlink(link_.c_str());
        }
        close(slave_);
        close(master_);
    }
    // Frames go in at the master side; readers open the other side by path().
    int fd() const override { return master_; }
    std::string path() const override { return path_; }

    // Gives a reader up to five seconds to take what is still queued.
    void drain() override {
        for (int i = 0; i < 500; ++i) {
            int queued = 0;
            // Asked on the slave side, the count is what no reader has taken yet. A failing query
            // ends the wait too.
            if (ioctl(slave_, FIONREAD, &queued) != 0 || queued == 0) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

  private:
    std::string link_;
    std::string path_;
    int master_ = -1;
    int slave_ = -1;
};

class SerialDevice : public OutputPort {
  public:
    SerialDevice(const std::string& path, int baud) : path_(path) {
        fd_ = open(path.c_str(), O_WRONLY | O_NOCTTY);
        if (fd_ < 0) {
            throw systemError("cannot open " + path);
        }
        makeRaw(fd_, baud);
    }
    ~SerialDevice() override { close(fd_); }
    int fd() const override { return fd_; }
    std::string path() const override { return path_; }
    void drain() override { tcdrain(fd_); }

  private:
    std::string path_;
    int fd_ = -1;
};

// Has no path and nothing to drain, and leaves the descriptor open because it did not open it.
class StandardOutput : public OutputPort {
  public:
    int fd() const override { return STDOUT_FILENO; }
};

}  // namespace

std::unique_ptr<OutputPort> openOutput(const SimOptions& options, int baud) {
    switch (options.output) {
        case Output::device:
            return std::make_unique<SerialDevice>(options.device, baud);
        case Output::standardOutput:
            return std::make_unique<StandardOutput>();
        default:
            return std::make_unique<PseudoTerminal>(options.link, baud);
    }
}

// At 9600 baud a byte takes about 1.04 ms. The baud rate must be above zero, which the --baud
// option enforces with its lower bound of 1.
PacedWriter::PacedWriter(int fd, int baud, const std::atomic<bool>& stop)
    : fd_(fd), secondsPerByte_(10.0 / baud), stop_(stop) {}

std::string PacedWriter::write(std::string_view bytes) {
    using Clock = std::chrono::steady_clock;
    // About a millisecond of the line at a time.
    const auto chunk = static_cast<std::size_t>(std::max(1.0, 0.001 / secondsPerByte_));
    const auto start = Clock::now();
    std::string written;
    for (std::size_t at = 0; at < bytes.size() && !stop_; at += chunk) {
        const auto part = bytes.substr(at, chunk);
        // Each due time is reckoned from the start of the call, so one late wake-up is made up by
        // the following chunks and does not slow the whole frame.
        const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(at * secondsPerByte_));
        std::this_thread::sleep_until(due);
        const ssize_t count = ::write(fd_, part.data(), part.size());
        // The loop moves on by a full chunk whatever was accepted: the rest of a short write, or a
        // chunk refused with EAGAIN, is not tried again and is absent from the returned string.
        if (count > 0) {
            written.append(part.substr(0, static_cast<std::size_t>(count)));
        } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
            throw systemError("write");
        }
    }
    return written;
}

}  // namespace kelvaro::sim
