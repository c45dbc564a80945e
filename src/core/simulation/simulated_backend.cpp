/*
 * Offers one simulated meter as the sole serial port, under a name built from its wiring.
 */
#include "simulation/simulated_backend.h"

#include <cerrno>

#include "simulation/simulated_port.h"
#include "simulation/wiring_name.h"

namespace kelvaro::sim {

std::string simulatedPortName(Wiring wiring) {
    return "Simulated Kelvaro (" + std::string(wiringName(wiring)) + ")";
}

SimulatedBackend::SimulatedBackend(Wiring wiring, const Clock& clock, std::uint64_t seed,
                                   int periodMs)
    : meter_(std::make_shared<SimulatedMeter>(wiring, clock, seed, periodMs)),
      portName_(simulatedPortName(wiring)) {}

std::vector<std::string> SimulatedBackend::portNames() {
    return {portName_};
}

std::unique_ptr<Port> SimulatedBackend::portNamed(const std::string& name) {
    if (name != portName_) {
        // ENOENT is the system's code for something that does not exist, as SerialPortError
        // expects.
        throw SerialPortError("there is no port " + name + ", only " + portName_, ENOENT);
    }
    // Each call makes a new port on the same meter, so its held state and measurements are shared.
    return std::make_unique<SimulatedPort>(meter_, portName_);
}

}  // namespace kelvaro::sim
