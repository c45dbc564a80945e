/*
 * Turns an error code of the serial library into a sentence for the user. numbersOf gives the
 * codes of one system, portInUse and portGone test against them, and connectFailureReason tries
 * the cases in a fixed order, ending with the library's own message. connectFailureText puts the
 * port's name in front of that reason.
 */
#include "views/connect_failure.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>

namespace kelvaro {

namespace {

// The numbers a connect meets, in each system's own terms.
struct ErrorNumbers {
    int accessDenied;
    int notASerialPort;
    int busy;
    int badArgument;
    // Only a view: the numbers live as long as the static table in numbersOf that is initialized
    // with them. Filled from a temporary list, it would dangle.
    std::initializer_list<int> gone;
};

// libserialport gives GetLastError's numbers on Windows, whose values are fixed by the system:
// a COM port that another program holds is refused with ERROR_ACCESS_DENIED (5), "Access is
// denied."; an adapter pulled out gives ERROR_FILE_NOT_FOUND (2), ERROR_PATH_NOT_FOUND (3),
// ERROR_BAD_COMMAND (22), ERROR_GEN_FAILURE (31), ERROR_OPERATION_ABORTED (995) or
// ERROR_DEVICE_NOT_CONNECTED (1167), as its driver goes.
constexpr int windowsAccessDenied = 5;
constexpr int windowsInvalidFunction = 1;
constexpr int windowsInvalidParameter = 87;

// Both tables exist in every build, so the argument alone decides which is used; the reference
// stays valid until the program ends.
const ErrorNumbers& numbersOf(ErrorSystem system) {
    static const ErrorNumbers windows{windowsAccessDenied,
                                      windowsInvalidFunction,
                                      windowsAccessDenied,
                                      windowsInvalidParameter,
                                      {2, 3, 22, 31, 995, 1167}};
    static const ErrorNumbers posix{EACCES, ENOTTY, EBUSY, EINVAL, {ENOENT, ENODEV, ENXIO}};
    return system == ErrorSystem::windows ? windows : posix;
}

}  // namespace

bool portInUse(const SerialPortError& error, ErrorSystem system) {
    return error.code() == numbersOf(system).busy;
}

std::string portInUseText(const std::string& name) {
    return name + " is in use by another program. Close the other program, or choose another port";
}

bool portGone(const SerialPortError& error, ErrorSystem system) {
    const auto& gone = numbersOf(system).gone;
    return std::find(gone.begin(), gone.end(), error.code()) != gone.end();
}

std::string portGoneText(const std::string& name) {
    return name +
           " is not there any more: plug its adapter in again, or press Rescan and choose "
           "another port";
}

std::string connectFailureReason(const std::string& name, const SerialPortError& error,
                                 ConnectStep step, int baudRate, ErrorSystem system) {
    const ErrorNumbers& numbers = numbersOf(system);
    // Must come before accessDenied: on Windows both are 5, so a refusal there is told as a port
    // in use and never reaches the accessDenied case below.
    if (portInUse(error, system)) {
        return portInUseText(name);
    }
    if (portGone(error, system)) {
        return portGoneText(name);
    }
    // The advice about the group depends on the system the program is built for, not on the
    // argument.
    if (error.code() == numbers.accessDenied) {
#ifdef __linux__
        return std::string(error.what()) +
               ". The user must be in the group that owns the device (usually dialout), then log "
               "in again";
#else
        return error.what();
#endif
    }
    if (error.code() == numbers.notASerialPort) {
        return name + " is not a serial port";
    }
    // A bad argument is blamed on the speed only while configuring. While opening,
    // connectToPortCom passes 0 as the speed, which must not be shown.
    if (step == ConnectStep::configure && error.code() == numbers.badArgument) {
        return name + " refuses the speed of " + std::to_string(baudRate) + " baud (" +
               error.what() + ")";
    }
    return error.what();
}

std::string connectFailureText(const std::string& portName, const SerialPortError& error,
                               ConnectStep step, int baudRate, ErrorSystem system) {
    return "Cannot connect to " + portName + ": " +
           connectFailureReason(portName, error, step, baudRate, system);
}

}  // namespace kelvaro
