// The chosen serial port, whether it is open and configured, and the acquisition period.
// One instance for the whole process; only the Connection screen writes it.
#pragma once

#include <cstdint>
#include <memory>

#include "serial/port.h"

namespace kelvaro {

struct SerialportSelected {
    std::unique_ptr<Port> port;  // unset until the first choice of a port
    bool isConnected = false;
    std::int64_t periodSeconds = 1;

    // The port the acquisition loop may read: none unless connected.
    PollPort* connectedPort() const { return isConnected ? port.get() : nullptr; }

    // The process-wide record, created at the first call.
    static SerialportSelected& instance();
};

}  // namespace kelvaro
