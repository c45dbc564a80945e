// The device that "kelvaro-tool --simulated" reads: kelvaro-sim writing to a pseudo-terminal,
// which the window reads through the virtual port library delivered with the program, so that
// the tool can be seen working with no device at hand.
#pragma once

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

namespace kelvaro::ui {

class SimulatedDeviceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SimulatedDevice {
  public:
    static constexpr const char* wirings[] = {"star", "delta", "mono"};

    // Starts the simulator in the wiring given and points the serial layer at its port; throws
    // SimulatedDeviceError saying what is missing or why the simulator did not start. Must come
    // before the serial library is first used.
    explicit SimulatedDevice(const std::string& wiring);
    // Stops the simulator; it also stops when this program ends in any other way.
    ~SimulatedDevice();
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    // The port's name, as the Connection screen lists it.
    const std::string& portName() const { return portName_; }

  private:
    QTemporaryDir folder_{QDir::tempPath() + "/kelvaro-simulated-XXXXXX"};
    QProcess simulator_;
    std::string portName_;
};

}  // namespace kelvaro::ui
