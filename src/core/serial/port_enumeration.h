// The names of the serial ports present, as the Connection screen lists them.
#pragma once

#include <string>
#include <vector>

#include "serial/serial_library.h"

namespace kelvaro {

// In the library's order, as UTF-8 (names that are not UTF-8 are read as Latin-1), nameless
// entries left out; empty when the library cannot list the ports.
std::vector<std::string> listPortNames(const SerialLibrary& library);

}  // namespace kelvaro
