// A serial port chosen by name: what the Connection screen and the shell do with it, on top of
// what a poll reads.
#pragma once

#include <optional>
#include <string>

#include "serial/poll_port.h"
#include "serial/serial_port_error.h"

namespace kelvaro {

// The line settings of a port; the speed comes from the configuration file.
struct LineSettings {
    int baudRate = 0;
    int bits = 8;
    int parity = 0;  // none
    int stopBits = 1;
    int rts = 1;      // on
    int dtr = 0;      // off
    int xonXoff = 0;  // disabled
};

class Port : public PollPort {
  public:
    // The port's name as the library gives it.
    virtual std::string name() const = 0;

    // Opens for reading only; throws SerialPortError with the library's reason (a port that
    // is busy, absent or refused), so that a failed "Connect" says why.
    virtual void open() = 0;

    // Answers whether it worked and never throws.
    virtual bool close() = 0;

    // Applies the settings; throws SerialPortError when the library refuses them.
    virtual void configure(const LineSettings& settings) = 0;

    // The library's account of a negative result that a call just returned (a negative count
    // of bytes waiting is how it reports an unplugged device).
    virtual SerialPortError failureOf(int result) const = 0;

    // The serial number of the port's USB adapter, as the library read it when the port was
    // chosen: none for a port that is not on USB, an adapter that has none, or a library that
    // cannot say.
    virtual std::optional<std::string> usbSerialNumber() const { return std::nullopt; }

    // The descriptor that becomes readable when bytes arrive, for a program to wait on instead
    // of polling: none while closed, on Windows, or when the library cannot say.
    virtual std::optional<int> readableDescriptor() const { return std::nullopt; }
};

}  // namespace kelvaro
