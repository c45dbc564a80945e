// libserialport's interface for pseudo-terminals, so that the unchanged tool can read a simulated
// device: libserialport itself needs a sysfs entry and modem-control ioctls that a
// pseudo-terminal lacks. The ports listed are the paths named in KELVARO_VIRTUAL_PORTS
// (separated by colons) that exist. Failures return SP_ERR_ARG or SP_ERR_FAIL with errno set,
// so that sp_last_error_code and sp_last_error_message tell why, as libserialport does on Unix.
//
// As with libserialport, an open takes no hold on the port: a program that wants it alone
// claims the descriptor of sp_get_port_handle. A pseudo-terminal put in exclusive mode
// (TIOCEXCL) then refuses the open of a program not run as root as a real line does:
// SP_ERR_FAIL, with EBUSY and its message.
//
// A port is on USB when KELVARO_VIRTUAL_USB_SERIALS gives its adapter a serial number, as
// PATH=SERIAL entries separated by colons (the PATH as the port is named, the SERIAL up to the
// entry's end): sp_get_port_transport then answers SP_TRANSPORT_USB and sp_get_port_usb_serial
// that number, read when the port is looked up, as libserialport reads it from sysfs. Any other
// port is SP_TRANSPORT_NATIVE, with no serial number (NULL).
#include <libserialport.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// C linkage and default visibility export the functions under the plain names that a program built
// against libserialport looks up.
#define EXPORT extern "C" __attribute__((visibility("default")))

struct sp_port {
    std::string name;
    std::string usbSerial;  // empty: not on USB
    int fd = -1;
    // The modem lines of a pseudo-terminal drive nothing; they are only recorded.
    int rts = -1;
    int dtr = -1;
};

// -1 in a field leaves that setting of the port unchanged, as in libserialport.
struct sp_port_config {
    int baudrate = -1;
    int bits = -1;
    int parity = -1;
    int stopbits = -1;
    int rts = -1;
    int dtr = -1;
    int xonXoff = -1;
};

namespace {

// Sets errno last, just before returning, so that sp_last_error_code() finds the reason.
sp_return fail(int error, sp_return result = SP_ERR_FAIL) {
    errno = error;
    return result;
}

// stat() follows symbolic links, so a link to a terminal passes as the terminal. Something that
// exists but is no character device gives ENOTTY.
bool isCharacterDevice(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0) {
        return false;  // errno tells why
    }
    if (!S_ISCHR(info.st_mode)) {
        errno = ENOTTY;
        return false;
    }
    return true;
}

// Keeps the order of the list and skips empty names: "a::b" is tried as a and b. An unset variable
// gives no ports.
std::vector<std::string> namedPorts() {
    std::vector<std::string> names;
    const char* list = std::getenv("KELVARO_VIRTUAL_PORTS");
    std::string rest = list ? list : "";
    std::size_t start = 0;
    // start may equal the size, after a trailing colon or for an empty list; substr() then returns
    // an empty name, which is skipped.
    while (start <= rest.size()) {
        const std::size_t colon = rest.find(':', start);
        // Without a further colon the length is huge, and substr() cuts it to the rest of the
        // string.
        const std::string name = rest.substr(start, colon - start);
        if (!name.empty() && isCharacterDevice(name.c_str())) {
            names.push_back(name);
        }
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    return names;
}

// The serial number KELVARO_VIRTUAL_USB_SERIALS gives the port of that name; empty when none.
std::string usbSerialOf(const std::string& name) {
    const char* list = std::getenv("KELVARO_VIRTUAL_USB_SERIALS");
    const std::string entries = list ? list : "";
    std::size_t start = 0;
    while (start < entries.size()) {
        const std::size_t colon = std::min(entries.find(':', start), entries.size());
        const std::string entry = entries.substr(start, colon - start);
        const std::size_t equals = entry.rfind('=');
        if (equals != std::string::npos && entry.substr(0, equals) == name) {
            return entry.substr(equals + 1);
        }
        start = colon + 1;
    }
    return "";
}

sp_port* newPort(const std::string& name) {
    return new sp_port{name, usbSerialOf(name)};
}

// B0 stands for a rate that is not in the table. To termios it means hanging up the line, so
// applySettings() must refuse it and not pass it on.
speed_t speedFor(int baudrate) {
    switch (baudrate) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        case 1000000:
            return B1000000;
        default:
            return B0;
    }
}

bool applyBits(termios& t, int bits) {
    const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    if (bits < 5 || bits > 8) {
        return false;
    }
    // The size is a field of several bits, so the old value is cleared before the new one goes in.
    // The check above keeps the index in range: 8 bits pick entry 3, CS8.
    t.c_cflag = (t.c_cflag & ~CSIZE) | sizes[bits - 5];
    return true;
}

bool applyParity(termios& t, int parity) {
    switch (parity) {
        case SP_PARITY_NONE:
            t.c_cflag &= ~(PARENB | PARODD);
            return true;
        case SP_PARITY_ODD:
            t.c_cflag |= PARENB | PARODD;
            return true;
        case SP_PARITY_EVEN:
            // Even parity is parity enabled without the odd flag, so a PARODD left from an earlier
            // setting has to go. Mark and space parity end in the default branch and are refused.
            t.c_cflag = (t.c_cflag | PARENB) & ~PARODD;
            return true;
        default:
            return false;
    }
}

bool applyStopBits(termios& t, int stopbits) {
    if (stopbits != 1 && stopbits != 2) {
        return false;
    }
    t.c_cflag = stopbits == 2 ? t.c_cflag | CSTOPB : t.c_cflag & ~CSTOPB;
    return true;
}

// The range check and the tests below rest on the order of the library's constants, from disabled
// to both directions.
bool applyXonXoff(termios& t, int mode) {
    if (mode < SP_XONXOFF_DISABLED || mode > SP_XONXOFF_INOUT) {
        return false;
    }
    // Starting from all flags off makes each mode independent of the one before. IXOFF then lets
    // this side pause the sender, and IXON lets the sender pause this side.
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (mode == SP_XONXOFF_IN || mode == SP_XONXOFF_INOUT) {
        t.c_iflag |= IXOFF;
    }
    if (mode == SP_XONXOFF_OUT || mode == SP_XONXOFF_INOUT) {
        t.c_iflag |= IXON;
    }
    return true;
}

// Changes only the caller's termios copy and stops at the first value it refuses, leaving the copy
// half changed. The caller must therefore drop it when this returns false.
bool applySettings(termios& t, const sp_port_config& c) {
    if (c.baudrate != -1) {
        const speed_t speed = speedFor(c.baudrate);
        if (speed == B0 || cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) {
            return false;
        }
    }
    return (c.bits == -1 || applyBits(t, c.bits)) && (c.parity == -1 || applyParity(t, c.parity)) &&
           (c.stopbits == -1 || applyStopBits(t, c.stopbits)) &&
           (c.xonXoff == -1 || applyXonXoff(t, c.xonXoff));
}

// The member pointer lets all the setters share one null check. Values are stored unchecked; a bad
// one is refused only when sp_set_config() applies it.
sp_return setField(sp_port_config* config, int sp_port_config::*field, int value) {
    if (config == nullptr) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    config->*field = value;
    return SP_OK;
}

}  // namespace

EXPORT sp_return sp_list_ports(sp_port*** list) {
    if (list == nullptr) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    const std::vector<std::string> names = namedPorts();
    auto** ports = static_cast<sp_port**>(std::calloc(names.size() + 1, sizeof(sp_port*)));
    if (ports == nullptr) {
        return fail(ENOMEM, SP_ERR_MEM);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        ports[i] = newPort(names[i]);
    }
    *list = ports;
    return SP_OK;
}

// The entries came from new and the array from calloc(), so each is released in its own way.
// Descriptors of ports still open are not closed.
EXPORT void sp_free_port_list(sp_port** ports) {
    if (ports == nullptr) {
        return;
    }
    for (sp_port** port = ports; *port != nullptr; ++port) {
        delete *port;
    }
    std::free(ports);
}

// The returned text belongs to the port and lasts only until the port is freed; the caller must
// neither change nor free it.
EXPORT char* sp_get_port_name(const sp_port* port) {
    return port ? const_cast<char*>(port->name.c_str()) : nullptr;
}

EXPORT sp_return sp_get_port_by_name(const char* name, sp_port** port) {
    if (port == nullptr) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    *port = nullptr;
    if (name == nullptr || *name == '\0') {
        return fail(EINVAL, SP_ERR_ARG);
    }
    if (!isCharacterDevice(name)) {
        return fail(errno, SP_ERR_ARG);
    }
    *port = newPort(name);
    return SP_OK;
}

EXPORT sp_transport sp_get_port_transport(const sp_port* port) {
    if (port == nullptr) {
        return static_cast<sp_transport>(fail(EINVAL, SP_ERR_ARG));
    }
    return port->usbSerial.empty() ? SP_TRANSPORT_NATIVE : SP_TRANSPORT_USB;
}

// As in libserialport: NULL for a port not on USB; the text lives as long as the port.
EXPORT char* sp_get_port_usb_serial(const sp_port* port) {
    if (port == nullptr || port->usbSerial.empty()) {
        return nullptr;
    }
    return const_cast<char*>(port->usbSerial.c_str());
}

// Like libserialport, freeing does not close: a port freed while open leaks its descriptor,
// which the tests count.
EXPORT void sp_free_port(sp_port* port) {
    delete port;
}

EXPORT sp_return sp_open(sp_port* port, sp_mode flags) {
    if (port == nullptr || (flags & SP_MODE_READ_WRITE) == 0) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    // Opening again would overwrite the first descriptor, and nothing could close it any more.
    if (port->fd >= 0) {
        return fail(EBUSY, SP_ERR_ARG);
    }
    // Both mode bits must be present for read and write access; testing for just one of them would
    // also match a one-way mode.
    const int access = (flags & SP_MODE_READ_WRITE) == SP_MODE_READ_WRITE ? O_RDWR
                       : (flags & SP_MODE_WRITE)                          ? O_WRONLY
                                                                          : O_RDONLY;
    // O_NONBLOCK makes an empty port answer a read with EAGAIN, on which sp_nonblocking_read()
    // depends. O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = open(port->name.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(errno);
    }
    // Like libserialport, a port opens in raw mode: no echo, no line editing, no CR mapping.
    termios t{};
    // Failing to read or set the terminal mode does not fail the open.
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        t.c_cflag |= CREAD | CLOCAL;
        tcsetattr(fd, TCSANOW, &t);
    }
    port->fd = fd;
    return SP_OK;
}

EXPORT sp_return sp_close(sp_port* port) {
    if (port == nullptr) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    if (port->fd < 0) {
        return fail(EBADF, SP_ERR_ARG);
    }
    const int result = close(port->fd);
    // Cleared even when close() reports an error, so a second sp_close() gets EBADF and cannot
    // close a descriptor that has since been reused.
    port->fd = -1;
    return result == 0 ? SP_OK : fail(errno);
}

// As in libserialport on Unix: the descriptor, -1 while the port is closed.
EXPORT sp_return sp_get_port_handle(const sp_port* port, void* result) {
    if (port == nullptr || result == nullptr) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    *static_cast<int*>(result) = port->fd;
    return SP_OK;
}

// Every field starts at -1, so a new configuration applied as it is changes nothing.
EXPORT sp_return sp_new_config(sp_port_config** config) {
    if (config == nullptr) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    *config = new sp_port_config;
    return SP_OK;
}

EXPORT void sp_free_config(sp_port_config* config) {
    delete config;
}

EXPORT sp_return sp_set_config_baudrate(sp_port_config* c, int v) {
    return setField(c, &sp_port_config::baudrate, v);
}
EXPORT sp_return sp_set_config_bits(sp_port_config* c, int v) {
    return setField(c, &sp_port_config::bits, v);
}
EXPORT sp_return sp_set_config_parity(sp_port_config* c, sp_parity v) {
    return setField(c, &sp_port_config::parity, v);
}
EXPORT sp_return sp_set_config_stopbits(sp_port_config* c, int v) {
    return setField(c, &sp_port_config::stopbits, v);
}
EXPORT sp_return sp_set_config_rts(sp_port_config* c, sp_rts v) {
    return setField(c, &sp_port_config::rts, v);
}
EXPORT sp_return sp_set_config_dtr(sp_port_config* c, sp_dtr v) {
    return setField(c, &sp_port_config::dtr, v);
}
EXPORT sp_return sp_set_config_xon_xoff(sp_port_config* c, sp_xonxoff v) {
    return setField(c, &sp_port_config::xonXoff, v);
}

// Reads the present settings, changes a copy and writes it back, so fields left at -1 keep what
// the port had.
EXPORT sp_return sp_set_config(sp_port* port, const sp_port_config* config) {
    if (port == nullptr || config == nullptr) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    if (port->fd < 0) {
        return fail(EBADF, SP_ERR_ARG);
    }
    termios t{};
    if (tcgetattr(port->fd, &t) != 0) {
        return fail(errno);
    }
    // Nothing has reached the port yet: 9600 baud together with 9 data bits is refused as a whole,
    // and the old speed stays.
    if (!applySettings(t, *config)) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    if (tcsetattr(port->fd, TCSANOW, &t) != 0) {
        return fail(errno);
    }
    // Recorded only after the terminal has taken the other settings.
    if (config->rts != -1) {
        port->rts = config->rts;
    }
    if (config->dtr != -1) {
        port->dtr = config->dtr;
    }
    return SP_OK;
}

EXPORT sp_return sp_input_waiting(sp_port* port) {
    if (port == nullptr) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    if (port->fd < 0) {
        return fail(EBADF, SP_ERR_ARG);
    }
    int waiting = 0;
    if (ioctl(port->fd, FIONREAD, &waiting) != 0) {
        return fail(errno);
    }
    // A pseudo-terminal whose other side is gone still answers FIONREAD; report it as a device
    // that was unplugged, once what it had sent has been read.
    pollfd watch{port->fd, POLLIN, 0};
    // The poll does not wait. If five bytes are left when the other side closes, the calls return
    // 5 until those are read, and EIO after that.
    if (waiting == 0 && poll(&watch, 1, 0) == 1 && (watch.revents & POLLHUP) != 0) {
        return fail(EIO);
    }
    return static_cast<sp_return>(waiting);
}

EXPORT sp_return sp_nonblocking_read(sp_port* port, void* buffer, size_t count) {
    if (port == nullptr || (buffer == nullptr && count > 0)) {
        return fail(EINVAL, SP_ERR_ARG);
    }
    if (port->fd < 0) {
        return fail(EBADF, SP_ERR_ARG);
    }
    const ssize_t got = read(port->fd, buffer, count);
    if (got < 0) {
        // Nothing to read yet is no error: SP_OK is 0, the same as a count of zero bytes.
        return errno == EAGAIN || errno == EWOULDBLOCK ? SP_OK : fail(errno);
    }
    return static_cast<sp_return>(got);
}

// errno holds only the latest failure of the calling thread, and later calls may overwrite it, so
// ask right after the failed call.
EXPORT int sp_last_error_code(void) {
    return errno;
}

// A copy, because strerror() may reuse its buffer. The caller owns it and gives it back through
// sp_free_error_message().
EXPORT char* sp_last_error_message(void) {
    return strdup(std::strerror(errno));
}

EXPORT void sp_free_error_message(char* message) {
    std::free(message);
}
