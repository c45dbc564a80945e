// What the Connection screen does: choose a port, open and configure it, enumerate again, and
// take the acquisition period. Its results live in SerialportSelected; the screen shows this
// state and reports the errors these operations throw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "classes/serialport_selected.h"
#include "serial/serial_backend.h"

namespace kelvaro {

class ConnectionController {
  public:
    // Enumerates the ports, in their natural order (COM2 before COM10), and, unless a port is
    // connected, chooses the first one. Throws
    // SerialLibraryError or SerialPortError when the library fails; the state then holds what
    // the steps before the failure made.
    ConnectionController(SerialportSelected& selected, SerialBackend& backend);

    // The "config" object of the configuration file, once read.
    void setConfigMap(nlohmann::json config) { configMap_ = std::move(config); }

    // Closes the current port and takes a new handle for the name; not connected afterwards, and
    // the port used last time is no longer watched for.
    void choosePort(const std::string& name);

    // Enumerates again and closes the current port; the chosen name and handle stay.
    void rescan();

    // Opens the chosen port for reading and configures it. Throws ConnectError, worded for the
    // user, when the port cannot be opened or configured, ConfigError when the configuration has
    // no speed; after a failure the port is closed again.
    void connectToPortCom();

    // Closes the port: not connected, and "Connect" opens the same port again. Nothing is
    // watched for any more.
    void disconnect();

    // The line speed that "Connect" uses from now on. A port connected takes it at once; one
    // that refuses it stays connected at the speed it had, and ConnectError says so.
    void chooseBaudRate(int baudRate);
    // The speed shown, and used by "Connect": the one chosen, else the configuration file's,
    // else nothing (the file has none).
    std::optional<int> shownBaudRate() const;

    // Takes the period typed (digits only); an empty text or one too large for 64 bits leaves
    // it unchanged. Answers whether it changed.
    bool enterPeriod(std::string_view text);

    const std::vector<std::string>& portNames() const { return portNames_; }
    const std::string& selectedPortName() const { return selectedPortName_; }
    // A handle left from an earlier list does not count: with no port found there is nothing
    // to connect to.
    bool connectEnabled() const {
        return !selected_.isConnected && selected_.port != nullptr && !portNames_.empty();
    }
    bool isConnected() const { return selected_.isConnected; }
    std::string periodHint() const;
    // "/dev/ttyUSB3, the port used last time, is not there": said when the port remembered is
    // not among those found, and another was chosen; empty otherwise.
    const std::string& rememberedPortMissing() const { return rememberedPortMissing_; }

  private:
    void listPorts();
    // Puts a new handle in place of the chosen one, which is closed and freed first, so that a
    // port a failed "Connect" left open is not kept busy.
    void replacePort(const std::string& name);

    SerialportSelected& selected_;
    SerialBackend& backend_;
    std::vector<std::string> portNames_;
    std::string selectedPortName_;
    LineSettings portConfig_;
    nlohmann::json configMap_ = nlohmann::json::object();
    std::string rememberedPortMissing_;
};

}  // namespace kelvaro
