#include "serial/port_claim.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <cerrno>
#include <cstring>
#endif

namespace kelvaro {

#ifndef _WIN32

namespace {

// The slave sides of Unix 98 pseudo-terminals (/dev/pts/N) have majors 136 to 143.
bool isPseudoTerminal(int descriptor) {
#ifdef __linux__
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISCHR(info.st_mode)) {
        return false;
    }
    const unsigned int number = major(info.st_rdev);
    return number >= 136 && number <= 143;
#else
    (void)descriptor;
    return false;
#endif
}

}  // namespace

bool claimForThisProgram(int descriptor) {
    // The lock also holds against a program run as root, which the exclusive mode lets through.
    // A file system that keeps no locks leaves the exclusive mode alone to guard the port.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        throw portHeldElsewhere();
    }
    if (isPseudoTerminal(descriptor)) {
        return false;
    }
    return ioctl(descriptor, TIOCEXCL) == 0;
}

void releaseClaim(int descriptor) {
    ioctl(descriptor, TIOCNXCL);  // a line already gone has no mode left to keep
}

SerialPortError portHeldElsewhere() {
    return SerialPortError(std::strerror(EBUSY), EBUSY);
}

#else

bool claimForThisProgram(int) {
    return false;
}

void releaseClaim(int) {}

SerialPortError portHeldElsewhere() {
    return SerialPortError("Access is denied.", ERROR_ACCESS_DENIED);
}

#endif

}  // namespace kelvaro
