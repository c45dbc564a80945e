// What a failed "Connect" tells the user: why, in words that say what to do about it.
#pragma once

#include <string>

#include "serial/serial_port_error.h"

namespace kelvaro {

enum class ConnectStep { open, configure };

// "Cannot connect to NAME: ..." for a failure of the library at that step; baudRate is the speed
// the configure step asked for.
std::string connectFailureText(const std::string& portName, const SerialPortError& error,
                               ConnectStep step, int baudRate);
// The same without "Cannot connect to NAME: ", for a connected port that refuses a new speed.
std::string connectFailureReason(const std::string& portName, const SerialPortError& error,
                                 ConnectStep step, int baudRate);

// Whether the library refused the port because another program (or window) holds it.
bool portInUse(const SerialPortError& error);
// "NAME is in use by another program. Close the other program, or choose another port"
std::string portInUseText(const std::string& portName);

}  // namespace kelvaro
