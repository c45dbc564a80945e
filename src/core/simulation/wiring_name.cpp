/*
 * Turns a wiring into its command-line name and back, the way back by comparing the text exactly
 * with wiringName's answer for each wiring.
 */
#include "simulation/wiring_name.h"

#include <stdexcept>

namespace kelvaro::sim {

std::string_view wiringName(Wiring wiring) {
    switch (wiring) {
        case Wiring::delta:
            return "delta";
        case Wiring::mono:
            return "mono";
        case Wiring::star:
            // Star shares the final return, so that each path through the function ends with a
            // name.
            break;
    }
    return "star";
}

Wiring wiringNamed(std::string_view option, const std::string& name) {
    for (const Wiring wiring : {Wiring::star, Wiring::delta, Wiring::mono}) {
        if (name == wiringName(wiring)) {
            return wiring;
        }
    }
    throw std::invalid_argument(std::string(option) + " is star, delta or mono, not \"" + name +
                                "\"");
}

}  // namespace kelvaro::sim
