// A serial layer whose ports and failures a test sets, and which records what was done to it.
#pragma once

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "serial/serial_backend.h"
#include "serial/serial_port_error.h"

namespace kelvaro::test {

// How a driver refuses a speed: the system's own number for a bad argument.
#ifdef _WIN32
inline constexpr int invalidArgument = 87;  // ERROR_INVALID_PARAMETER
#else
inline constexpr int invalidArgument = EINVAL;
#endif

struct PortLog {
    std::vector<std::string> calls;  // "new NAME", "open NAME", "close NAME", "free NAME", ...
    std::string incoming;            // what the device has sent and no one has read yet
    int polls = 0;                   // calls of inputWaiting
    bool unplugged = false;          // inputWaiting fails, as with a device pulled out
    std::vector<std::string> gone;   // names whose ports cannot be opened any more
    std::vector<int> refusedSpeeds;  // speeds that configure refuses, as a driver does
    std::map<std::string, std::string> usbSerials;  // the serial numbers of USB adapters, by port
};

class ScriptedPort : public Port {
  public:
    ScriptedPort(std::string name, std::shared_ptr<PortLog> log, bool refuseOpen)
        : name_(std::move(name)), log_(std::move(log)), refuseOpen_(refuseOpen) {}
    ~ScriptedPort() override { log_->calls.push_back("free " + name_); }

    std::string name() const override { return name_; }
    void open() override {
        log_->calls.push_back("open " + name_);
        if (refuseOpen_) {
            throw SerialPortError("Permission denied", 13);
        }
        if (std::find(log_->gone.begin(), log_->gone.end(), name_) != log_->gone.end()) {
            throw SerialPortError("No such file or directory", 2);
        }
        open_ = true;
    }
    bool close() override {
        log_->calls.push_back("close " + name_);
        const bool wasOpen = open_;
        open_ = false;
        return wasOpen;
    }
    void configure(const LineSettings& settings) override {
        log_->calls.push_back("configure " + name_ + " " + std::to_string(settings.baudRate));
        const auto& refused = log_->refusedSpeeds;
        if (std::find(refused.begin(), refused.end(), settings.baudRate) != refused.end()) {
            throw SerialPortError("Invalid argument", invalidArgument);
        }
    }
    SerialPortError failureOf(int result) const override {
        return SerialPortError("Input/output error", -result);
    }
    std::optional<std::string> usbSerialNumber() const override {
        const auto serial = log_->usbSerials.find(name_);
        return serial == log_->usbSerials.end() ? std::nullopt : std::optional(serial->second);
    }
    int inputWaiting() override {
        ++log_->polls;
        if (log_->unplugged) {
            return -5;
        }
        return static_cast<int>(log_->incoming.size());
    }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override {
        const std::size_t count = std::min(into.size(), log_->incoming.size());
        std::copy_n(log_->incoming.begin(), count, into.begin());
        log_->incoming.erase(0, count);
        return count;
    }

  private:
    std::string name_;
    std::shared_ptr<PortLog> log_;
    bool refuseOpen_;
    bool open_ = false;
};

class ScriptedBackend : public SerialBackend {
  public:
    std::vector<std::string> names;
    std::vector<std::string> refusingOpen;
    std::shared_ptr<PortLog> log = std::make_shared<PortLog>();
    int listCalls = 0;

    bool libraryMissing = false;  // as when no serial-port library could be loaded

    std::vector<std::string> portNames() override {
        ++listCalls;
        if (libraryMissing) {
            throw SerialLibraryError("no serial-port library (tried libserialport.so)");
        }
        return names;
    }
    std::unique_ptr<Port> portNamed(const std::string& name) override {
        log->calls.push_back("new " + name);
        const bool refuse =
            std::find(refusingOpen.begin(), refusingOpen.end(), name) != refusingOpen.end();
        return std::make_unique<ScriptedPort>(name, log, refuse);
    }
};

}  // namespace kelvaro::test
