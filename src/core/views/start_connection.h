// The window's start on the port connected the run before: connected at once when it is there,
// as the acquisition reopens a port after an unplug; otherwise watched for once a second, until
// it comes or the user chooses or connects a port. What the status says of it is made here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "classes/serialport_selected.h"
#include "serial/serial_backend.h"
#include "text/local_time.h"

namespace kelvaro {

class StartConnection {
  public:
    StartConnection(SerialportSelected& selected, SerialBackend& backend, const Clock& clock)
        : selected_(selected), backend_(backend), clock_(clock) {}

    // Connects to the port remembered, if any and nothing is connected yet, at the speed the
    // user chose last, else at the configuration file's. Answers whether it connected.
    bool begin(const std::filesystem::path& configFile);

    // Tries the port watched for again, a second at least after the last try. Answers whether it
    // connected now.
    bool follow();

    bool watching() const { return selected_.portAwaited.has_value() && !selected_.isConnected; }

    // While watching: "Not connected · COM7, the port used last time, is not there · watching for
    // it", or "… cannot be opened: REASON · trying again each second"; when no speed can be had:
    // "Not connected · COM7, the port used last time, is not connected at start: REASON", until
    // the user connects. Empty when there is nothing to say.
    std::string notConnectedText() const;

  private:
    bool tryPort(ConnectMade made);

    SerialportSelected& selected_;
    SerialBackend& backend_;
    const Clock& clock_;
    std::string name_;
    LineSettings settings_;
    std::int64_t lastTryMs_ = 0;
    std::string problem_;  // why the last try did not connect; empty: the port was not there
    std::string noSpeed_;  // why there was no speed to connect at
    std::uint64_t connectionsAtBegin_ = 0;
};

}  // namespace kelvaro
