// `kelvaro-cli ports`: the serial ports present, one name a line, as the Connection screen
// lists them.
#pragma once

#include <iosfwd>

namespace kelvaro::cli {

int runPorts(std::ostream& out, std::ostream& err);

}  // namespace kelvaro::cli
