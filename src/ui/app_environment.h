// What the window is given from outside: the connection record, the serial ports, the clock, the
// folder of the files delivered with the program and the configuration file in use. Tests pass
// scripted ones.
#pragma once

#include <filesystem>

#include "classes/serialport_selected.h"
#include "serial/serial_backend.h"
#include "text/local_time.h"

namespace kelvaro::ui {

struct AppEnvironment {
    SerialportSelected& selected;
    SerialBackend& backend;
    const Clock& clock;
    std::filesystem::path dataDirectory;
    std::filesystem::path configFile;
    // Where the publishing sinks keep their queues; empty: the user's state folder.
    std::filesystem::path queues = {};

    std::filesystem::path asset(std::string_view relative) const {
        return dataDirectory / std::filesystem::path(relative);
    }
};

}  // namespace kelvaro::ui
