/*
 * Asks the library for its list of ports, copies out each usable name and gives the list back.
 */
#include "serial/port_enumeration.h"

#include "text/utf8.h"

namespace kelvaro {

std::vector<std::string> listPortNames(const SerialLibrary& library) {
    const sp::Api& api = library.api();
    sp_port** ports = nullptr;
    if (api.listPorts(&ports) != SP_OK || ports == nullptr) {
        return {};
    }
    std::vector<std::string> names;
    for (sp_port** entry = ports; *entry != nullptr; ++entry) {
        const char* name = api.getPortName(*entry);
        if (name != nullptr && *name != '\0') {
            names.push_back(utf8OrLatin1(name));
        }
    }
    // Freed only after the loop, because each name read there belongs to a port in this list.
    api.freePortList(ports);
    return names;
}

}  // namespace kelvaro
