#include "views/connect_failure.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kelvaro {

namespace {

#ifdef _WIN32
// libserialport reports the system's own error numbers: on Windows, GetLastError's. A COM port
// that another program holds is refused with "Access is denied".
constexpr int accessDenied = ERROR_ACCESS_DENIED;
constexpr int notASerialPort = ERROR_INVALID_FUNCTION;
constexpr int busy = ERROR_ACCESS_DENIED;
constexpr int badArgument = ERROR_INVALID_PARAMETER;
#else
constexpr int accessDenied = EACCES;
constexpr int notASerialPort = ENOTTY;
constexpr int busy = EBUSY;
constexpr int badArgument = EINVAL;
#endif

}  // namespace

bool portInUse(const SerialPortError& error) {
    return error.code() == busy;
}

std::string portInUseText(const std::string& name) {
    return name + " is in use by another program. Close the other program, or choose another port";
}

std::string connectFailureReason(const std::string& name, const SerialPortError& error,
                                 ConnectStep step, int baudRate) {
    if (portInUse(error)) {
        return portInUseText(name);
    }
    if (error.code() == accessDenied) {
#ifdef __linux__
        return std::string(error.what()) +
               ". The user must be in the group that owns the device (usually dialout), then log "
               "in again";
#else
        return error.what();
#endif
    }
    if (error.code() == notASerialPort) {
        return name + " is not a serial port";
    }
    if (step == ConnectStep::configure && error.code() == badArgument) {
        return name + " refuses the speed of " + std::to_string(baudRate) + " baud (" +
               error.what() + ")";
    }
    return error.what();
}

std::string connectFailureText(const std::string& portName, const SerialPortError& error,
                               ConnectStep step, int baudRate) {
    return "Cannot connect to " + portName + ": " +
           connectFailureReason(portName, error, step, baudRate);
}

}  // namespace kelvaro
