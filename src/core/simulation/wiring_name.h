// The wirings of a simulated Kelvaro by the names a command line gives them.
#pragma once

#include <string>
#include <string_view>

#include "simulation/frame_generator.h"

namespace kelvaro::sim {

// "star", "delta" or "mono".
std::string_view wiringName(Wiring wiring);

// The wiring of that name; throws std::invalid_argument saying what the option takes:
// "--mode is star, delta or mono, not "wye"".
Wiring wiringNamed(std::string_view option, const std::string& name);

}  // namespace kelvaro::sim
