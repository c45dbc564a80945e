// The chosen serial port, whether it is open and configured, and the acquisition period.
// One instance for the whole process; only the Connection screen writes it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "serial/port.h"

namespace kelvaro {

// Who made the connection: the user, or the window at its start on the port connected the run
// before, there at the start or come since.
enum class ConnectMade { byUser, atStart, onArrival };

struct SerialportSelected {
    // The longest period a timer can wait for: 2^31 - 1 milliseconds, about 24.8 days.
    static constexpr std::int64_t longestPeriodSeconds = 2'147'483;

    std::unique_ptr<Port> port;  // unset until the first choice of a port
    bool isConnected = false;
    std::int64_t periodSeconds = 1;
    // Raised at every successful connect: the bytes read from then on are a new stream, not the
    // continuation of what an earlier connection left cut off.
    std::uint64_t connections = 0;
    // The port connected last, this run or the one before: chosen first when it is there.
    std::optional<std::string> rememberedPortName;
    // The line speed the user chose in the window; the configuration file's until then.
    std::optional<int> chosenBaudRate;
    // The settings of the last connect, to reopen the port with after an unplug.
    LineSettings lineSettings;
    ConnectMade lastConnect = ConnectMade::byUser;
    // The port connected last, watched for since the start while it is not there or cannot be
    // opened; the user's choice of a port, or a connect, ends the watch.
    std::optional<std::string> portAwaited;

    // The port the acquisition loop may read: none unless connected.
    PollPort* connectedPort() const { return isConnected ? port.get() : nullptr; }

    // The process-wide record, created at the first call.
    static SerialportSelected& instance();
};

}  // namespace kelvaro
