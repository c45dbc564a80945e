#include "ports_command.h"

#include <ostream>

#include "serial/port_enumeration.h"
#include "serial/serial_port_error.h"
#include "text/natural_order.h"

namespace kelvaro::cli {

int runPorts(std::ostream& out, std::ostream& err) {
    try {
        // In the order the Connection screen lists them: COM2 before COM10.
        auto names = listPortNames(*SerialLibrary::shared());
        sortNaturally(names);
        for (const auto& name : names) {
            out << name << "\n";
        }
        return 0;
    } catch (const SerialLibraryError& e) {
        err << "kelvaro-cli ports: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace kelvaro::cli
