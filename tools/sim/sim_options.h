// The command line of kelvaro-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "faults.h"
#include "simulation/frame_generator.h"

namespace kelvaro::sim {

enum class Output { pty, device, standardOutput };

struct SimOptions {
    Wiring wiring = Wiring::star;
    int periodMs = 1000;
    std::optional<std::int64_t> count;  // none: until stopped
    std::uint64_t seed = 1;
    Output output = Output::pty;
    std::string link;         // with --pty: a symbolic link kept to the pseudo-terminal
    std::string device;       // with --device
    std::optional<int> baud;  // none: the speed of the configuration file
    std::vector<FaultRate> faults;
    std::string logPath;
    std::string configPath;  // empty: the user's own configuration, or the installed one
};

extern const char* const simUsage;

// Throws std::invalid_argument with a message for a word it does not take.
SimOptions parseSimOptions(const std::vector<std::string>& args);

}  // namespace kelvaro::sim
