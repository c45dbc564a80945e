// The serial layer of "kelvaro-tool --simulated": one port, on which a simulated meter is read in
// this process. No serial-port library is loaded, no other program started, on any system.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "serial/serial_backend.h"
#include "simulation/simulated_meter.h"

namespace kelvaro::sim {

// "Simulated Kelvaro (delta)": the name says wherever it is shown that no device is read.
std::string simulatedPortName(Wiring wiring);

class SimulatedBackend : public SerialBackend {
  public:
    // The meter is switched on now, on that clock, which must outlive the backend and its ports.
    SimulatedBackend(Wiring wiring, const Clock& clock,
                     std::uint64_t seed = SimulatedMeter::defaultSeed,
                     int periodMs = SimulatedMeter::defaultPeriodMs);

    // The simulated port alone.
    std::vector<std::string> portNames() override;
    // Throws SerialPortError for any name but the simulated port's.
    std::unique_ptr<Port> portNamed(const std::string& name) override;

    const std::string& portName() const { return portName_; }

  private:
    std::shared_ptr<SimulatedMeter> meter_;
    std::string portName_;
};

}  // namespace kelvaro::sim
