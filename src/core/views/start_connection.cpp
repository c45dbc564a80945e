#include "views/start_connection.h"

#include <algorithm>

#include "acquisition/acquisition_driver.h"
#include "config/app_config.h"
#include "errors.h"
#include "views/connect_failure.h"

namespace kelvaro {

namespace {

std::string lastTimeWords(const std::string& name) {
    return name + ", the port used last time, ";
}

}  // namespace

bool StartConnection::begin(const std::filesystem::path& configFile) {
    if (!selected_.rememberedPortName || selected_.isConnected) {
        return false;
    }
    name_ = *selected_.rememberedPortName;
    connectionsAtBegin_ = selected_.connections;
    settings_ = LineSettings{};
    try {
        settings_.baudRate = selected_.chosenBaudRate
                                 ? *selected_.chosenBaudRate
                                 : baudRate(configObject(readTextFile(configFile)));
    } catch (const ConfigError& e) {
        // No speed: the Connection screen says the same on "Connect", with what to do.
        noSpeed_ = e.what();
        return false;
    }
    selected_.portAwaited = name_;
    return tryPort(ConnectMade::atStart);
}

bool StartConnection::follow() {
    if (!watching()) {
        return false;
    }
    if (clock_.steadyMs() - lastTryMs_ < AcquisitionDriver::reopenEveryMs) {
        return false;
    }
    return tryPort(ConnectMade::onArrival);
}

// The same open as after an unplug; a port not among those found is not opened, so that the
// status can say it is not there rather than what the system says of a missing file.
bool StartConnection::tryPort(ConnectMade made) {
    lastTryMs_ = clock_.steadyMs();
    problem_.clear();
    std::unique_ptr<Port> port;
    try {
        const std::vector<std::string> names = backend_.portNames();
        if (std::find(names.begin(), names.end(), name_) == names.end()) {
            return false;
        }
        // The handle the Connection screen chose in its place, never opened, lets the port go
        // first, as a choice on the screen does.
        if (selected_.port) {
            selected_.port->close();
        }
        port = openConfiguredPort(backend_, name_, settings_);
    } catch (const SerialPortError& e) {
        problem_ = connectFailureReason(name_, e, ConnectStep::configure, settings_.baudRate);
        return false;
    } catch (const std::exception& e) {
        problem_ = e.what();
        return false;
    }
    selected_.port = std::move(port);
    selected_.lineSettings = settings_;
    selected_.rememberedPortName = name_;
    selected_.portAwaited.reset();
    selected_.lastConnect = made;
    selected_.isConnected = true;
    ++selected_.connections;
    return true;
}

std::string StartConnection::notConnectedText() const {
    if (!noSpeed_.empty() && !selected_.isConnected &&
        selected_.connections == connectionsAtBegin_) {
        return "Not connected · " + lastTimeWords(name_) + "is not connected at start: " + noSpeed_;
    }
    if (!watching()) {
        return "";
    }
    if (problem_.empty()) {
        return "Not connected · " + lastTimeWords(name_) + "is not there · watching for it";
    }
    return "Not connected · " + lastTimeWords(name_) + "cannot be opened: " + problem_ +
           " · trying again each second";
}

}  // namespace kelvaro
