// The serial ports of the machine, as the Connection screen finds and opens them; tests give the
// screen a scripted one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "serial/port.h"

namespace kelvaro {

class SerialBackend {
  public:
    virtual ~SerialBackend() = default;

    // The names in the library's order; empty when the library cannot list the ports. Throws
    // SerialLibraryError when there is no serial-port library at all.
    virtual std::vector<std::string> portNames() = 0;

    // A handle for the port of that name; throws SerialPortError (or SerialLibraryError).
    virtual std::unique_ptr<Port> portNamed(const std::string& name) = 0;
};

// The port of that name opened and configured, or closed again when the settings are refused;
// throws SerialPortError (or SerialLibraryError).
std::unique_ptr<Port> openConfiguredPort(SerialBackend& backend, const std::string& name,
                                         const LineSettings& settings);

// The serial number of the USB adapter of the port of that name; none when the port is not there
// or the library cannot say. Never throws.
std::optional<std::string> usbSerialNumberOf(SerialBackend& backend, const std::string& name);

// The ports of libserialport, loaded at the first use.
class LibSerialBackend : public SerialBackend {
  public:
    std::vector<std::string> portNames() override;
    std::unique_ptr<Port> portNamed(const std::string& name) override;
};

}  // namespace kelvaro
