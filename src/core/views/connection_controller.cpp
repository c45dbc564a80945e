#include "views/connection_controller.h"

#include <algorithm>

#include "config/app_config.h"
#include "errors.h"
#include "text/natural_order.h"
#include "text/number_text.h"
#include "text/whole_number.h"
#include "views/connect_failure.h"

namespace kelvaro {

ConnectionController::ConnectionController(SerialportSelected& selected, SerialBackend& backend)
    : selected_(selected), backend_(backend) {
    listPorts();
    if (selected_.isConnected && selected_.port) {
        selectedPortName_ = selected_.port->name();
    } else if (!portNames_.empty()) {
        const auto& remembered = selected_.rememberedPortName;
        const bool found = remembered && std::find(portNames_.begin(), portNames_.end(),
                                                   *remembered) != portNames_.end();
        if (remembered && !found) {
            rememberedPortMissing_ = *remembered + ", the port used last time, is not there";
        }
        selectedPortName_ = found ? *remembered : portNames_.front();
        replacePort(selectedPortName_);
    }
}

void ConnectionController::replacePort(const std::string& name) {
    if (selected_.port) {
        selected_.port->close();
        // The handle is emptied before the new one is requested: if portNamed throws, none is left
        // and connectToPortCom returns at its first check.
        selected_.port.reset();
    }
    selected_.port = backend_.portNamed(name);
}

void ConnectionController::choosePort(const std::string& name) {
    selectedPortName_ = name;
    selected_.portAwaited.reset();
    // The connected port is closed first: from here on the loop must not read it.
    selected_.isConnected = false;
    replacePort(name);
}

// Windows lists its COM ports in the registry's order, which is no order a user reads.
void ConnectionController::listPorts() {
    portNames_ = backend_.portNames();
    sortNaturally(portNames_);
}

void ConnectionController::rescan() {
    listPorts();
    if (selected_.port) {
        selected_.port->close();
    }
    selected_.isConnected = false;
    // With no port at creation, the first port a rescan finds becomes the chosen one.
    if (selectedPortName_.empty() && !portNames_.empty()) {
        selectedPortName_ = portNames_.front();
        replacePort(selectedPortName_);
    }
}

void ConnectionController::connectToPortCom() {
    if (selected_.isConnected || !selected_.port) {
        return;
    }
    Port& port = *selected_.port;
    try {
        port.open();
    } catch (const SerialPortError& e) {
        throw ConnectError(connectFailureText(selectedPortName_, e, ConnectStep::open, 0));
    }
    // A port left open after a failure would answer every later attempt with "busy".
    try {
        portConfig_.baudRate =
            selected_.chosenBaudRate ? *selected_.chosenBaudRate : baudRate(configMap_);
        port.configure(portConfig_);
    } catch (const SerialPortError& e) {
        port.close();
        throw ConnectError(
            connectFailureText(selectedPortName_, e, ConnectStep::configure, portConfig_.baudRate));
    } catch (...) {
        port.close();
        throw;
    }
    selected_.lineSettings = portConfig_;
    selected_.rememberedPortName = selectedPortName_;
    selected_.portAwaited.reset();
    selected_.lastConnect = ConnectMade::byUser;
    selected_.isConnected = true;
    ++selected_.connections;
}

void ConnectionController::disconnect() {
    selected_.portAwaited.reset();
    if (selected_.port) {
        selected_.port->close();
    }
    selected_.isConnected = false;
}

// A connected port takes the new speed as it is, open: a speed it refuses leaves it at the
// speed it had, still connected.
void ConnectionController::chooseBaudRate(int baudRate) {
    if (!selected_.isConnected || !selected_.port) {
        selected_.chosenBaudRate = baudRate;
        return;
    }
    Port& port = *selected_.port;
    LineSettings wanted = selected_.lineSettings;
    wanted.baudRate = baudRate;
    try {
        port.configure(wanted);
    } catch (const SerialPortError& e) {
        const int kept = selected_.lineSettings.baudRate;
        try {
            port.configure(selected_.lineSettings);
        } catch (const SerialPortError&) {
            disconnect();
            throw ConnectError(
                connectFailureReason(selectedPortName_, e, ConnectStep::configure, baudRate) +
                "; the port cannot take its speed of " + std::to_string(kept) +
                " baud again, and is disconnected");
        }
        throw ConnectError(
            connectFailureReason(selectedPortName_, e, ConnectStep::configure, baudRate) +
            "; the connection goes on at " + std::to_string(kept) + " baud");
    }
    selected_.chosenBaudRate = baudRate;
    portConfig_ = wanted;
    selected_.lineSettings = wanted;
    selected_.lastConnect = ConnectMade::byUser;
    ++selected_.connections;  // what came at the old speed is no frame of the new
}

std::optional<int> ConnectionController::shownBaudRate() const {
    if (selected_.chosenBaudRate) {
        return selected_.chosenBaudRate;
    }
    try {
        return baudRate(configMap_);
    } catch (const ConfigError&) {
        return std::nullopt;  // "Connect" says why, with the file's name
    }
}

bool ConnectionController::enterPeriod(std::string_view text) {
    const auto period = parseWholeNumber<std::int64_t>(text);
    // Zero is accepted; on a refusal the stored period stays.
    if (!period || *period < 0) {
        return false;
    }
    selected_.periodSeconds = *period;
    return true;
}

std::string ConnectionController::periodHint() const {
    return numberText(selected_.periodSeconds);
}

}  // namespace kelvaro
