/*
 * Prints the port names the serial library lists; a SerialLibraryError becomes a message and exit
 * code 2, while an empty list prints nothing and gives 0.
 */
#include "ports_command.h"

#include <ostream>

#include "serial/port_enumeration.h"
#include "serial/serial_port_error.h"

namespace kelvaro::cli {

int runPorts(std::ostream& out, std::ostream& err) {
    try {
        for (const auto& name : listPortNames(*SerialLibrary::shared())) {
            out << name << "\n";
        }
        return 0;
    } catch (const SerialLibraryError& e) {
        err << "kelvaro-cli ports: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace kelvaro::cli
