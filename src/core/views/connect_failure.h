// What a failed "Connect" tells the user: why, in words that say what to do about it.
#pragma once

#include <string>

#include "serial/serial_port_error.h"

namespace kelvaro {

enum class ConnectStep { open, configure };

// Whose error numbers the library reports: the system's own (errno, or GetLastError on
// Windows). Both are worded wherever the program runs, so that each can be checked anywhere.
enum class ErrorSystem { posix, windows };
#ifdef _WIN32
inline constexpr ErrorSystem thisSystem = ErrorSystem::windows;
#else
inline constexpr ErrorSystem thisSystem = ErrorSystem::posix;
#endif

// "Cannot connect to NAME: ..." for a failure of the library at that step; baudRate is the speed
// the configure step asked for.
std::string connectFailureText(const std::string& portName, const SerialPortError& error,
                               ConnectStep step, int baudRate, ErrorSystem system = thisSystem);
// The same without "Cannot connect to NAME: ", for a connected port that refuses a new speed.
std::string connectFailureReason(const std::string& portName, const SerialPortError& error,
                                 ConnectStep step, int baudRate, ErrorSystem system = thisSystem);

// Whether the library refused the port because another program (or window) holds it.
bool portInUse(const SerialPortError& error, ErrorSystem system = thisSystem);
// "NAME is in use by another program. Close the other program, or choose another port"
std::string portInUseText(const std::string& portName);

// Whether the port went away, as an unplugged USB adapter does, between the list and the open.
bool portGone(const SerialPortError& error, ErrorSystem system = thisSystem);
// "NAME is not there any more: plug its adapter in again, or press Rescan and choose another
// port"
std::string portGoneText(const std::string& portName);

}  // namespace kelvaro
