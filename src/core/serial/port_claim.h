// A serial port held for this program alone, so that a second program (or a second window of
// this one) is refused at its open instead of sharing, and splitting, the device's stream.
// libserialport opens a port as any file on Unix: the claim is taken on its descriptor. Windows
// opens a COM port for one handle already, so nothing is claimed there.
#pragma once

#include "serial/serial_port_error.h"

namespace kelvaro {

// Claims the open port's descriptor: a lock that ends with the descriptor, however the process
// ends, and on a real serial line the kernel's exclusive mode (TIOCEXCL), which refuses the open
// of any other program that does not run as root. A pseudo-terminal gets the lock alone: the
// program on its other side keeps it open across readers, so an exclusive mode left by a reader
// that was killed would refuse every later one. Answers whether the exclusive mode was set, to
// be let go before the descriptor is closed. Throws SerialPortError with the system's "busy"
// when another holder has the port.
bool claimForThisProgram(int descriptor);

// Lets other programs open the line again once this one has closed it: the mode belongs to the
// line, not to the descriptor, and would outlive it while anything else holds the line open.
void releaseClaim(int descriptor);

// The failure of an open that another holder refuses, as the library reports it on this system:
// the system's "busy", and on Windows "Access is denied", which is how a COM port that another
// program holds is refused. For ports that are no library's, so that they say it alike.
SerialPortError portHeldElsewhere();

}  // namespace kelvaro
