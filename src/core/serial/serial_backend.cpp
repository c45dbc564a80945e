/*
 * Makes ports by name through a SerialBackend, and gives the one built on SerialLibrary. A caller
 * of openConfiguredPort gets a port that is open and configured, or an exception.
 */
#include "serial/serial_backend.h"

#include "serial/port_enumeration.h"
#include "serial/serial_port.h"

namespace kelvaro {

std::unique_ptr<Port> openConfiguredPort(SerialBackend& backend, const std::string& name,
                                         const LineSettings& settings) {
    auto port = backend.portNamed(name);
    port->open();
    try {
        port->configure(settings);
    } catch (...) {
        // close() never throws, so the rethrow below carries the reason configure() gave.
        port->close();
        throw;
    }
    return port;
}

std::optional<std::string> usbSerialNumberOf(SerialBackend& backend, const std::string& name) {
    try {
        // The port is made only for this question and dropped without being opened.
        return backend.portNamed(name)->usbSerialNumber();
    } catch (const std::exception&) {
        return std::nullopt;  // its open says why, when something opens it
    }
}

std::vector<std::string> LibSerialBackend::portNames() {
    return listPortNames(*SerialLibrary::shared());
}

std::unique_ptr<Port> LibSerialBackend::portNamed(const std::string& name) {
    return std::make_unique<SerialPort>(SerialLibrary::shared(), name);
}

}  // namespace kelvaro
